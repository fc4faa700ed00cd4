// Removed once the first phase source lands.
