#pragma once

#include "library/SourceCollectionManager.h"
#include "platform/coding/JsonSchema.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Published.h"
#include "project/PreviewedEffect.h"
#include "sources/video/MovieThumbnail.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class Project;
struct AddTarget;

// A file the person brought in from disk: a movie, a still image or an animated GIF, as its
// absolute file URL. A value; any thread.
struct LocalSource
{
    enum class Kind
    {
        video,
        image,
        gif
    };

    Kind kind = Kind::video;
    std::string url;

    bool operator== (const LocalSource&) const = default;

    // The kind of the file by its name's extension; none for a file of no kind listed.
    static std::optional<LocalSource> fromFile (const std::filesystem::path& path);

    // The file name without its last extension.
    std::string title() const;
    // The file name with its extension: the name of a layer made from it.
    std::string fileName() const;
};

// A picture made from a local file for its cell: RGBA, top row first.
using LocalThumbnail = ThumbnailPicture;

// Any thread (it blocks): a movie's frame at 1/60 s through the media layer, an image's or a
// GIF's first picture through the image decoders; none when the file gives no picture (a
// movie's reason is printed).
std::optional<LocalThumbnail> makeLocalThumbnail (const LocalSource& source);

// The add browser's local files: the files the person picked with "Browse File(s)", listed in
// the order they came, each with a thumbnail made off the message thread. Adds a file as a
// video, GIF or image layer, or into a video layer's clip list, and previews one. Its list is
// read from "local_manager" in the global state's file when that holds one. Message thread;
// held by std::shared_ptr.
class LocalSourceManager final : public SourceCollectionManager, public std::enable_shared_from_this<LocalSourceManager>
{
public:
    // Shows an open panel for files of the given extensions and hands back the chosen paths
    // (nothing when it is cancelled). Installed by the views.
    using FilePicker = std::function<void (std::vector<std::string> extensions,
                                           std::function<void (std::vector<std::filesystem::path>)> chosen)>;

    static std::shared_ptr<LocalSourceManager> create (MainQueue& mainQueue = MainQueue::shared());

    const Published<std::vector<LocalSource>>& items() const noexcept { return listed; }
    // Appends the files of a listed kind, in order; the others are left out.
    void addFiles (const std::vector<std::filesystem::path>& files);
    // Replaces the list (as read from a saved state).
    void setItems (std::vector<LocalSource> sources) { listed = std::move (sources); }

    // The cell's picture: none until it is made (thumbnailChanged then fires) and when the file
    // gives none.
    std::optional<LocalThumbnail> thumbnail (const LocalSource& source);
    const Published<std::uint64_t>& thumbnailChanged() const noexcept { return thumbnailsMade; }

    bool canLoadMore() const override { return false; }
    bool canSearch() const override { return false; }
    bool bigItems() const override { return true; }
    std::optional<std::string> ctaButtonText() const override { return std::string ("Browse File(s)"); }
    // "Browse File(s)": the picker for movies, images and GIFs; the chosen files are appended.
    void performCallToAction() override;
    void setFilePicker (FilePicker picker) { pick = std::move (picker); }

    // Into the target's clip list, or as a new layer of the file's kind named by the file.
    bool addItem (Project& project, const LocalSource& source, const AddTarget& target) const;
    bool previewItem (const LocalSource& source, const std::function<void (PreviewedEffect::Wrapper)>& show) const;

    // The extensions the picker offers and the kinds they give.
    static std::vector<std::string> pickableExtensions();

private:
    struct PassKey
    {
    };

public:
    LocalSourceManager (PassKey, MainQueue& mainQueue);

private:
    struct Thumb
    {
        LocalSource source;
        std::optional<LocalThumbnail> picture;
        bool ready = false;
    };

    MainQueue& queue;
    Published<std::vector<LocalSource>> listed;
    Published<std::uint64_t> thumbnailsMade { 0 };
    std::vector<Thumb> thumbs;
    FilePicker pick;
};

} // namespace qv

// {"video": {"_0": "file:///..."}}, {"image": ...} or {"gif": ...}.
template <>
struct qv::JsonCoder<qv::LocalSource>
{
    static Json encode (const LocalSource& source);
    static LocalSource decode (const Json& json, const CodingPath& path);
};

// Written as {"items": [...]}; read from "items" alone (absent: no files), any other member
// passed over. A failure prints the error and throws typeMismatch "Wrong type for LocalSourceManager".
template <>
struct qv::JsonCoder<qv::LocalSourceManager>
{
    static constexpr std::string_view mismatchDescription = "Wrong type for LocalSourceManager";
    static constexpr bool reportsPlainly = true;
    static Json encode (const LocalSourceManager& manager);
    static void decodeInto (LocalSourceManager& manager, const Json& json, const CodingPath& path);
};
