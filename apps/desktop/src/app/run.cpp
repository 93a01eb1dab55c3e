/*
 * Runs the start-up sequence on a GTK platform that outlives it.
 */
#include "app/run.h"

#include "app/app_steps.h"
#include "platform/gtk/gtk_platform.h"

namespace qm {

void run() {
  gtk::GtkPlatform platform;
  start(platform, app_startup_steps());
}

}  // namespace qm
