// The program takes no options of its own: arguments are ignored.
#include "app/run.h"

int main() {
  qm::run();
  return 0;
}
