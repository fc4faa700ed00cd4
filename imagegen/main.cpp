// Placeholder until the run lands.
int main() { return 0; }
