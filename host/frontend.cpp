/*
 * Points the core's and the devices' hook tables at the front end's functions; the core's message
 * box hook has no kind, so a lambda adds the error kind.
 */
#include "host/frontend.h"

#include "cdi/device_hooks.h"
#include "host/platform.h"
#include "host/quicksave.h"
#include "runtime/hooks.h"

void frontend_connect() {
    core_hooks.pending_actions = handle_pending_actions;
    core_hooks.message_box = [](const char* text, const char* caption) {
        platform_message_box(text, caption, message_box_error);
    };
    device_front.field_shown = field_shown;
    device_front.end_of_field = end_of_field;
    device_front.poll_input = poll_input;
    device_front.audio_open = audio_open;
    device_front.audio_push = audio_push;
}
