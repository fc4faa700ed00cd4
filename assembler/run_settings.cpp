#include "run_settings.h"

char chSourceFileName[256];
char chRomExtension[8] = ".rom";
char chFiller = '\0';
