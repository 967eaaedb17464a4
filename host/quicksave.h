// Quick saves, run-ahead and the snapshot stream.
#pragma once

// Handles hot-key requests after a field, outside nested run loops and run-ahead.
void handle_pending_actions();
