/*
 * Loads GStreamer at run time, initialises it once per process, and reads its plug-in registry
 * into a CodecRegistry. Each function the code calls goes through the Gst table of pointers, which
 * loadGst fills by symbol name, so no call happens unless loadGst returned the table.
 * readCodecRegistry keeps the element factories whose class names audio codec or filter work and
 * groups them by plug-in name. It then adds each plug-in's own texts. capsMediaTypes turns a pad
 * template's caps text into the media types that end up in the elements' pads.
 */
#include "CodecRegistry.h"

#include "SystemLibrary.h"

#include <gst/gst.h>

#include <map>
#include <mutex>

namespace velmor {

namespace {

// Pointers typed exactly like the GStreamer declarations they are bound to; they are meaningful
// only after loadGst has returned this table.
struct Gst {
    decltype(&gst_init_check) init_check;
    decltype(&gst_version) version;
    decltype(&gst_registry_get) registry_get;
    decltype(&gst_registry_get_feature_list) feature_list;
    decltype(&gst_element_factory_get_type) factory_type;
    decltype(&gst_plugin_feature_list_free) list_free;
    decltype(&gst_plugin_feature_get_plugin_name) feature_plugin;
    decltype(&gst_registry_find_plugin) find_plugin;
    decltype(&gst_plugin_get_description) plugin_description;
    decltype(&gst_plugin_get_version) plugin_version;
    decltype(&gst_plugin_get_license) plugin_license;
    decltype(&gst_plugin_get_origin) plugin_origin;
    decltype(&gst_plugin_get_package) plugin_package;
    decltype(&gst_object_unref) unref;
    decltype(&gst_element_factory_get_metadata) metadata;
    decltype(&gst_element_factory_get_static_pad_templates) pad_templates;
    decltype(&g_error_free) error_free;
};

// Casts the symbol found under name to the pointer's own type; false when the library lacks the
// name, so the chained && stops at the first missing symbol and leaves the rest null.
template <typename F> bool bind(platform::SystemLibrary& library, F& f, const char* name) {
    f = reinterpret_cast<F>(library.symbol(name));
    return f != nullptr;
}

// GStreamer is loaded and initialised once per process.
const Gst* loadGst(std::string& error) {
    static platform::SystemLibrary library;
    static Gst gst;
    static std::string loadError;
    static std::once_flag once;
    // The lambda runs once per process; later calls see the same result, so a failed load or init
    // is not retried until the program restarts.
    std::call_once(once, [] {
        if (!library.open("libgstreamer-1.0.so.0")) {
            loadError = "GStreamer 未安装: " + library.error();
            return;
        }
        bool ok = bind(library, gst.init_check, "gst_init_check") && bind(library, gst.version, "gst_version") &&
                  bind(library, gst.registry_get, "gst_registry_get") &&
                  bind(library, gst.feature_list, "gst_registry_get_feature_list") &&
                  bind(library, gst.factory_type, "gst_element_factory_get_type") &&
                  bind(library, gst.list_free, "gst_plugin_feature_list_free") &&
                  bind(library, gst.feature_plugin, "gst_plugin_feature_get_plugin_name") &&
                  bind(library, gst.find_plugin, "gst_registry_find_plugin") &&
                  bind(library, gst.plugin_description, "gst_plugin_get_description") &&
                  bind(library, gst.plugin_version, "gst_plugin_get_version") &&
                  bind(library, gst.plugin_license, "gst_plugin_get_license") &&
                  bind(library, gst.plugin_origin, "gst_plugin_get_origin") &&
                  bind(library, gst.plugin_package, "gst_plugin_get_package") &&
                  bind(library, gst.unref, "gst_object_unref") &&
                  bind(library, gst.metadata, "gst_element_factory_get_metadata") &&
                  bind(library, gst.pad_templates, "gst_element_factory_get_static_pad_templates") &&
                  bind(library, gst.error_free, "g_error_free");
        if (!ok) {
            loadError = "GStreamer 不完整: " + library.error();
            return;
        }
        GError* initError = nullptr;
        // Called with no command-line arguments; on failure the GError may still be null, so the
        // message falls back to an empty text.
        if (!gst.init_check(nullptr, nullptr, &initError)) {
            loadError = std::string("GStreamer 初始化失败: ") + (initError ? initError->message : "");
            if (initError) gst.error_free(initError);
        }
    });
    // The stored error is copied out on every call, and the table is handed out only when no error
    // was recorded.
    error = loadError;
    return loadError.empty() ? &gst : nullptr;
}

// Turns a null C string into an empty one, because GStreamer getters may return null and
// std::string cannot be built from it.
std::string text(const char* s) { return s ? s : ""; }

// Needs "Audio" anywhere, plus either "Codec" anywhere or a class starting with "Filter":
// "Codec/Decoder/Audio" and "Filter/Converter/Audio" pass, while "Source/Audio" fails.
bool isCodecClass(const std::string& klass) {
    return klass.find("Audio") != std::string::npos &&
           (klass.find("Codec") != std::string::npos || klass.rfind("Filter", 0) == 0);
}

} // namespace

// Splits on ';' and keeps each part's text up to the first ',', '(' or whitespace. For example,
// "audio/x-raw, format=S16LE; audio/x-flac" gives "audio/x-raw", then " audio/x-flac" gives
// "audio/x-flac", because a part with no delimiter runs to its end.
std::vector<std::string> capsMediaTypes(const std::string& caps) {
    std::vector<std::string> types;
    size_t at = 0;
    while (at < caps.size()) {
        size_t end = caps.find(';', at);
        if (end == std::string::npos) end = caps.size();
        std::string part = caps.substr(at, end - at);
        // Empty or blank parts, as in "a;;b" or after a trailing ';', yield nothing.
        size_t first = part.find_first_not_of(" \t\n");
        if (first != std::string::npos) {
            std::string type = part.substr(first, part.find_first_of(",( \t\n", first) - first);
            if (!type.empty() && type != "ANY" && type != "EMPTY") types.push_back(type);
        }
        // Skips the separator; when end was the text's size, this passes the end and the loop
        // stops.
        at = end + 1;
    }
    return types;
}

CodecRegistry readCodecRegistry() {
    CodecRegistry registry;
    // On failure the reason is already in registry.Error, and the result keeps Loaded false and no
    // drivers.
    const Gst* gst = loadGst(registry.Error);
    if (!gst) return registry;
    registry.Loaded = true;
    gst->version(&registry.Major, &registry.Minor, &registry.Micro, &registry.Nano);
    GstRegistry* gstRegistry = gst->registry_get();
    // Every element factory: the factory-list call's "any" type leaves converters and filters out.
    GList* factories = gst->feature_list(gstRegistry, gst->factory_type());
    // Keyed by plug-in name, so drivers come out sorted by name and each plug-in appears once,
    // however many factories it has.
    std::map<std::string, std::vector<CodecElement>> byPlugin;
    for (GList* item = factories; item; item = item->next) {
        auto* factory = static_cast<GstElementFactory*>(item->data);
        CodecElement element;
        element.Klass = text(gst->metadata(factory, GST_ELEMENT_METADATA_KLASS));
        // Factories that fail the class test are dropped before any other metadata is read.
        if (!isCodecClass(element.Klass)) continue;
        element.Name = text(GST_OBJECT_NAME(factory));
        element.LongName = text(gst->metadata(factory, GST_ELEMENT_METADATA_LONGNAME));
        // A template whose caps list several media types adds one pad per type; the Sink flag is
        // true only for sink templates.
        for (const GList* pad = gst->pad_templates(factory); pad; pad = pad->next) {
            auto* pad_template = static_cast<const GstStaticPadTemplate*>(pad->data);
            for (const std::string& type : capsMediaTypes(text(pad_template->static_caps.string)))
                element.Pads.push_back({type, pad_template->direction == GST_PAD_SINK});
        }
        // A factory whose plug-in name is null groups under the empty name.
        byPlugin[text(gst->feature_plugin(GST_PLUGIN_FEATURE_CAST(factory)))].push_back(std::move(element));
    }
    // Freed only after every factory text has been copied into std::string, since those texts
    // belong to the factories.
    gst->list_free(factories);
    for (auto& [name, elements] : byPlugin) {
        CodecDriver driver;
        driver.Name = name;
        // The plug-in's texts are copied before unref releases it; a plug-in the registry cannot
        // find keeps only its name.
        if (GstPlugin* plugin = gst->find_plugin(gstRegistry, name.c_str())) {
            driver.Description = text(gst->plugin_description(plugin));
            driver.Version = text(gst->plugin_version(plugin));
            driver.License = text(gst->plugin_license(plugin));
            driver.Origin = text(gst->plugin_origin(plugin));
            driver.Package = text(gst->plugin_package(plugin));
            gst->unref(plugin);
        }
        driver.Elements = std::move(elements);
        registry.Drivers.push_back(std::move(driver));
    }
    return registry;
}

} // namespace velmor
