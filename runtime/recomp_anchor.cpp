// Keeps the recompiled object library non-empty before any routine exists.
