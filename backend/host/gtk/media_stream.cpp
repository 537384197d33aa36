#include "host/gtk/media_stream.hpp"

#include <algorithm>

namespace brivo::host::gtk {

namespace {

struct MediaStream {
    GInputStream parent;
    // Owned; a pointer because GObject allocates the instance without running constructors.
    std::shared_ptr<const platform::ReadOnlyFile>* file;
    std::uint64_t offset;
    std::uint64_t remaining;
};

struct MediaStreamClass {
    GInputStreamClass parent_class;
};

G_DEFINE_TYPE(MediaStream, media_stream, G_TYPE_INPUT_STREAM)

// GIO runs this on a thread of its own for WebKit's asynchronous reads; the file reads by
// position and is safe there.
gssize media_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
    auto* self = reinterpret_cast<MediaStream*>(stream);
    if (self->remaining == 0 || count == 0) return 0;
    std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, self->remaining));
    std::size_t got = (*self->file)->read_at(self->offset, static_cast<char*>(buffer), wanted);
    if (got == 0) {
        // The answer promised `remaining` more bytes; a short body must fail, not end.
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the media file could not be read to its end");
        return -1;
    }
    self->offset += got;
    self->remaining -= got;
    return static_cast<gssize>(got);
}

void media_stream_finalize(GObject* object) {
    delete reinterpret_cast<MediaStream*>(object)->file;
    G_OBJECT_CLASS(media_stream_parent_class)->finalize(object);
}

void media_stream_class_init(MediaStreamClass* klass) {
    G_INPUT_STREAM_CLASS(klass)->read_fn = media_stream_read;
    G_OBJECT_CLASS(klass)->finalize = media_stream_finalize;
}

void media_stream_init(MediaStream* self) {
    self->file = nullptr;
    self->offset = 0;
    self->remaining = 0;
}

}  // namespace

GObjectPtr<GInputStream> media_stream(std::shared_ptr<const platform::ReadOnlyFile> file, std::uint64_t offset,
                                      std::uint64_t length) {
    auto* stream = static_cast<MediaStream*>(g_object_new(media_stream_get_type(), nullptr));
    stream->file = new std::shared_ptr<const platform::ReadOnlyFile>(std::move(file));
    stream->offset = offset;
    stream->remaining = length;
    return GObjectPtr<GInputStream>::adopt(G_INPUT_STREAM(stream));
}

}  // namespace brivo::host::gtk
