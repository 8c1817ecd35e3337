/*
 * Defines a GStreamer sink element, registered as "kestrindump", that writes each received
 * buffer's bytes unchanged to the file named by its "location" property. Small buffers are
 * gathered in a 64 KiB block and written when it would overflow; larger ones go straight to the
 * file after the block is flushed, so byte order is kept. Start resets the per-run state and
 * truncates the file. EOS flushes and closes it, and a later buffer in the same run reopens it to
 * append. An optional "limit" caps the bytes per run: reaching it posts a "kestrindump-full"
 * element message once and returns EOS.
 */
#include "KestrinDump.h"

#include "EntryMove.h"

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmor::kestrin {

namespace {

// Buffers of at least this size bypass the pending block.
constexpr gsize kBufferSize = 64 * 1024;

// fd is -1 while no file is open. pending is owned and freed in finalize; fill counts its used
// bytes. location, limit and caps are read or changed under the object lock.
struct KestrinDump {
    GstBaseSink parent;
    gchar* location;
    int fd;
    bool opened; // the file was made by this run: later opens append
    guint8* pending;
    gsize fill;
    GstCaps* caps;
    gint64 limit;  // bytes the file may take in this run, -1 without an end
    guint64 taken; // bytes taken in this run
    bool full;     // the limit was reached and announced
};

struct KestrinDumpClass {
    GstBaseSinkClass parent_class;
};

// GObject property ids start at 1, so PROP_0 is only a placeholder.
enum { PROP_0, PROP_LOCATION, PROP_CAPS, PROP_LIMIT };

GType kestrin_dump_get_type();
G_DEFINE_TYPE(KestrinDump, kestrin_dump, GST_TYPE_BASE_SINK)

KestrinDump* self(gpointer object) { return reinterpret_cast<KestrinDump*>(object); }

// ENOSPC, EFBIG and EDQUOT are reported as NO_SPACE_LEFT and any other errno as a plain WRITE
// error.
void postWriteError(KestrinDump* sink, int error) {
    if (error == ENOSPC || error == EFBIG || error == EDQUOT) {
        GST_ELEMENT_ERROR(sink, RESOURCE, NO_SPACE_LEFT, ("No space left to write \"%s\".", sink->location),
                          ("%s", g_strerror(error)));
    } else {
        GST_ELEMENT_ERROR(sink, RESOURCE, WRITE, ("Could not write to \"%s\".", sink->location),
                          ("%s", g_strerror(error)));
    }
}

// O_NOFOLLOW refuses a symbolic link as the last component, and a new file gets mode 0600. After
// the open, only a regular file is kept, and O_NONBLOCK is cleared so later writes block as usual.
bool openFile(KestrinDump* sink) {
    if (!sink->location || !*sink->location) {
        GST_ELEMENT_ERROR(sink, RESOURCE, NOT_FOUND, ("No file name given."), (nullptr));
        return false;
    }
    // Without O_NONBLOCK a FIFO there would hold the stream until somebody reads it; the writes then block again.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (sink->opened ? O_APPEND : O_TRUNC);
    const int fd = ::open(sink->location, flags, 0600);
    if (fd < 0) {
        GST_ELEMENT_ERROR(sink, RESOURCE, OPEN_WRITE, ("Could not open \"%s\" for writing.", sink->location),
                          ("%s", g_strerror(errno)));
        return false;
    }
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (platform::entryKind(fd) != platform::EntryKind::File || fileFlags < 0 ||
        ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        GST_ELEMENT_ERROR(sink, RESOURCE, OPEN_WRITE, ("\"%s\" is not a regular file.", sink->location), (nullptr));
        return false;
    }
    sink->fd = fd;
    sink->opened = true;
    return true;
}

// Loops over partial writes and retries EINTR. A write that returns 0 is reported as ENOSPC, since
// no errno is set.
bool writeAll(KestrinDump* sink, const guint8* data, gsize size) {
    while (size > 0) {
        const ssize_t n = ::write(sink->fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            postWriteError(sink, n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= gsize(n);
    }
    return true;
}

// fill is zeroed before writing, so those bytes are never written twice, even when the write
// fails.
bool flushPending(KestrinDump* sink) {
    const gsize fill = sink->fill;
    sink->fill = 0;
    return fill == 0 || writeAll(sink, sink->pending, fill);
}

// Writes what is kept back and closes the file; false when the rest could not be written.
bool closeFile(KestrinDump* sink) {
    // A close error is posted only when the flush succeeded, so one close posts at most one error.
    if (sink->fd < 0) return true;
    bool ok = flushPending(sink);
    if (::close(sink->fd) != 0 && ok) {
        postWriteError(sink, errno);
        ok = false;
    }
    sink->fd = -1;
    return ok;
}

// opened is cleared first so this run's first open truncates the file; opens after an EOS append.
gboolean sinkStart(GstBaseSink* base) {
    KestrinDump* sink = self(base);
    sink->opened = false;
    sink->fill = 0;
    sink->taken = 0;
    sink->full = false;
    return openFile(sink);
}

gboolean sinkStop(GstBaseSink* base) { return closeFile(self(base)); }

// Once the limit is reached the element says so on the bus, once per run, and takes nothing more: the one who set
// the limit stops the pipeline, and upstream is told to end.
GstFlowReturn announceFull(KestrinDump* sink) {
    if (!sink->full) {
        sink->full = true;
        gst_element_post_message(
            GST_ELEMENT(sink), gst_message_new_element(GST_OBJECT(sink), gst_structure_new_empty("kestrindump-full")));
    }
    return GST_FLOW_EOS;
}

// The limit is copied under the lock because it may change while PAUSED. With limit 100, taken 90
// and a 30-byte buffer, 10 bytes are kept, taken reaches 100 and EOS is returned.
GstFlowReturn sinkRender(GstBaseSink* base, GstBuffer* buffer) {
    KestrinDump* sink = self(base);
    GST_OBJECT_LOCK(sink);
    const gint64 limit = sink->limit;
    GST_OBJECT_UNLOCK(sink);
    if (limit >= 0 && sink->taken >= guint64(limit)) return announceFull(sink);
    // Reopens in append mode when an earlier EOS closed the file.
    if (sink->fd < 0 && !openFile(sink)) return GST_FLOW_ERROR;
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        GST_ELEMENT_ERROR(sink, RESOURCE, READ, ("Could not read a buffer."), (nullptr));
        return GST_FLOW_ERROR;
    }
    gsize size = map.size;
    if (limit >= 0) size = gsize(std::min<guint64>(size, guint64(limit) - sink->taken));
    bool ok = true;
    // Flushing first keeps the file in arrival order, also before a large buffer is written
    // directly.
    if (sink->fill + size > kBufferSize) ok = flushPending(sink);
    if (ok && size >= kBufferSize) {
        ok = writeAll(sink, map.data, size);
    } else if (ok) {
        std::memcpy(sink->pending + sink->fill, map.data, size);
        sink->fill += size;
    }
    gst_buffer_unmap(buffer, &map);
    if (!ok) return GST_FLOW_ERROR;
    sink->taken += size;
    return limit >= 0 && sink->taken >= guint64(limit) ? announceFull(sink) : GST_FLOW_OK;
}

// On EOS the file is flushed and closed before the base class handles the event. If that fails,
// the event is dropped and FALSE returned.
gboolean sinkEvent(GstBaseSink* base, GstEvent* event) {
    KestrinDump* sink = self(base);
    if (GST_EVENT_TYPE(event) == GST_EVENT_EOS && !closeFile(sink)) {
        gst_event_unref(event);
        return FALSE;
    }
    return GST_BASE_SINK_CLASS(kestrin_dump_parent_class)->event(base, event);
}

// Keeps a reference to the last negotiated caps for the read-only "caps" property.
gboolean sinkSetCaps(GstBaseSink* base, GstCaps* caps) {
    KestrinDump* sink = self(base);
    GST_OBJECT_LOCK(sink);
    gst_caps_replace(&sink->caps, caps);
    GST_OBJECT_UNLOCK(sink);
    return TRUE;
}

void sinkSetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
    KestrinDump* sink = self(object);
    // "caps" is read-only, so only location and limit can be set.
    if (id != PROP_LOCATION && id != PROP_LIMIT) {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
        return;
    }
    GST_OBJECT_LOCK(sink);
    if (id == PROP_LOCATION) {
        g_free(sink->location);
        sink->location = g_value_dup_string(value);
    } else {
        sink->limit = g_value_get_int64(value);
    }
    GST_OBJECT_UNLOCK(sink);
}

void sinkGetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
    KestrinDump* sink = self(object);
    GST_OBJECT_LOCK(sink);
    if (id == PROP_LOCATION) {
        g_value_set_string(value, sink->location);
    } else if (id == PROP_CAPS) {
        gst_value_set_caps(value, sink->caps);
    } else if (id == PROP_LIMIT) {
        g_value_set_int64(value, sink->limit);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    }
    GST_OBJECT_UNLOCK(sink);
}

// Closes any descriptor still open and releases the name, pending block and caps.
void sinkFinalize(GObject* object) {
    KestrinDump* sink = self(object);
    if (sink->fd >= 0) ::close(sink->fd);
    g_free(sink->location);
    g_free(sink->pending);
    gst_caps_replace(&sink->caps, nullptr);
    G_OBJECT_CLASS(kestrin_dump_parent_class)->finalize(object);
}

// Accepts any caps: the bytes are stored without looking at their format.
GstStaticPadTemplate sinkTemplate = GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);

// location may change only up to READY, while limit may change up to PAUSED, hence the lock in
// render.
void kestrin_dump_class_init(KestrinDumpClass* klass) {
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = sinkSetProperty;
    object->get_property = sinkGetProperty;
    object->finalize = sinkFinalize;
    g_object_class_install_property(
        object, PROP_LOCATION,
        g_param_spec_string("location", "File Location", "The file the received bytes are written to", nullptr,
                            GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_READY)));
    g_object_class_install_property(object, PROP_CAPS,
                                    g_param_spec_boxed("caps", "Caps", "The caps the sink negotiated last",
                                                       GST_TYPE_CAPS,
                                                       GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
    g_object_class_install_property(
        object, PROP_LIMIT,
        g_param_spec_int64("limit", "Limit", "The bytes the file takes at most in a run, -1 for no end", -1, G_MAXINT64,
                           -1, GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_MUTABLE_PAUSED)));

    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(element, "Velmor dump sink", "Sink/File",
                                          "Writes the received bytes unchanged to a file", "Velmor");
    gst_element_class_add_static_pad_template(element, &sinkTemplate);

    GstBaseSinkClass* base = GST_BASE_SINK_CLASS(klass);
    base->start = sinkStart;
    base->stop = sinkStop;
    base->render = sinkRender;
    base->event = sinkEvent;
    base->set_caps = sinkSetCaps;
}

// Sync is off, so buffers are written as soon as they arrive, without waiting on the clock.
void kestrin_dump_init(KestrinDump* sink) {
    sink->location = nullptr;
    sink->fd = -1;
    sink->opened = false;
    sink->pending = static_cast<guint8*>(g_malloc(kBufferSize));
    sink->fill = 0;
    sink->caps = nullptr;
    sink->limit = -1;
    sink->taken = 0;
    sink->full = false;
    gst_base_sink_set_sync(GST_BASE_SINK(sink), FALSE);
}

} // namespace

// Returns true when the factory is now available under "kestrindump", whoever registered it.
bool RegisterKestrinDump() {
    // Another copy of this library (from another folder) may have registered it in this process already.
    if (GstElementFactory* factory = gst_element_factory_find("kestrindump")) {
        gst_object_unref(factory);
        return true;
    }
    // If the type name exists but no factory was found, a second type of that name cannot be
    // registered, so this reports failure.
    if (g_type_from_name("KestrinDump") != 0) return false;
    // Registers without a plugin at GST_RANK_NONE, so autoplugging never picks it and it has to be
    // created by name.
    return gst_element_register(nullptr, "kestrindump", GST_RANK_NONE, kestrin_dump_get_type()) == TRUE;
}

} // namespace velmor::kestrin
