// The intro as a desktop program. It takes no arguments and ends with status 1.
#include "intro/intro.h"

int main() { intro_main(); }
