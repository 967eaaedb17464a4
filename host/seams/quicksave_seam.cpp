/*
 * Collects request bits, carries none out and never defers a present.
 */
#include "host/quicksave.h"

uint32_t pending_actions;

void handle_pending_actions() {}
void request_action(int n) {
    if (n > 0 && n < 32) pending_actions |= 1u << n;
}
int defer_present() { return 0; }
