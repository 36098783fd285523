// Program entry: the order of start-up.
#include "app/command_line.h"
#include "app/window_system.h"
#include "each_frame/swatch_hit_list.h"
#include "program/lifecycle.h"

int main(int argc, char **argv) {
  TakeCommandLine(argc, argv);
  StartWindowSystem();
  CreateSwatchHitList();
  RegisterExitRoutine(ReleaseSwatchHitList);
  // The creation event runs OnMainWindowCreated, which ends the program on
  // every path: this call does not come back.
  OpenMainWindow(OnMainWindowCreated);
  return 0;
}
