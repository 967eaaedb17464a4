// The narrow interface to the operating system. Backends: headless, SDL2, Windows.
#pragma once

enum message_box_kind { message_box_info, message_box_warning, message_box_error };

// Shows a modal message box with no owner window and waits for it to be closed.
void platform_message_box(const char* text, const char* caption, message_box_kind kind);
