#pragma once
// kestrindump: a sink of our own that writes every buffer it receives, unchanged and in arrival order, to the file
// named by its "location" property, and keeps the caps it negotiated in its read-only "caps" property.
//
// Rules:
// - The file is created or truncated when the element starts (READY to PAUSED), with mode 0600; a symbolic link
//   there is not followed, and anything there that is not a regular file (a FIFO, a device) is refused at once. Buffers
//   are written through a 64 KiB buffer of its own; the rest is written and the file closed at EOS and when the element
//   stops (PAUSED to READY), so the caller can open and cut it afterwards.
// - A buffer that arrives after EOS is appended to the same file (opened again without truncating).
// - "limit" (bytes, -1 for none; set before PLAYING) caps what a run writes: the buffer that reaches it is written
//   in part, an element message "kestrindump-full" is posted once, and that buffer and every later one answer EOS.
// - A file that cannot be opened or written (EFBIG, ENOSPC ...) posts an ERROR on the bus; the flow then stops.
// - Registration is process-wide and may be asked for any number of times, also by copies of the library loaded
//   from other folders: the first registration stands.

namespace velmor::kestrin {

// Registers "kestrindump" in this process (GStreamer initialised); false when GStreamer refuses it.
bool RegisterKestrinDump();

} // namespace velmor::kestrin
