#include "host/quicksave.h"

void handle_pending_actions() {}
