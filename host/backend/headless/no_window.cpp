// Builds without a windowed backend run as if "--headless" were given for the window.
#include "host/platform.h"

const platform_backend& windowed_backend() { return headless_backend(); }
