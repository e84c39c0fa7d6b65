#include "pvcs/pvcs_settings.h"

pvcs_settings &pvcs_config() {
  static pvcs_settings settings;
  return settings;
}
