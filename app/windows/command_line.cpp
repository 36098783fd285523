// The Windows program takes no arguments: whatever it is given, it opens its
// window as it always does.
#include "app/command_line.h"

void TakeCommandLine(int, char **) {}
