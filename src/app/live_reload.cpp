// live_reload.cpp: which loaded files belong to which reload, the failure notices, and the red line that shows them.
#include "app/live_reload.h"

#include "animation/asperite_animation_loader.h"
#include "ecs/components.h"
#include "ecs/world.h"
#include "platform/core.h"
#include "platform/text_wrap.h"
#include "systems/map_entities.h"
#include "tiled/importer.h"
#include "tiled/map_paths.h"
#include "tiled/map_runtime.h"
#include "tiled/world_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace
{

constexpr int kNoticeFontSize = 20;
constexpr int kNoticeLineHeight = 24;         // pixels per line of the band at the bottom of the screen
constexpr int kNoticeMargin = 10;             // left and right of the text, and above and below it
constexpr Color kNoticeRed{255, 90, 90, 255}; // bright enough on the dark band
constexpr const char* kDropSource = "drop";   // the notice of a drop that held nothing to load

bool Contains(const std::vector<std::string>& files, const std::string& file)
{
    return std::find(files.begin(), files.end(), file) != files.end();
}

// Paths as the author knows them: relative to the folder the game runs in, for the files below it.
std::string ShortenPaths(std::string text)
{
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).generic_string() + "/";
    if (error || folder == "//") return text;
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at))
        text.erase(at, folder.size());
    return text;
}

bool IsMapFile(const std::string& path)
{
    const std::string extension = std::filesystem::path(path).extension().string();
    return extension == ".tmx" || extension == ".tmj" || extension == ".world";
}

// "No map among the dropped files (.tmx or .tmj): a.png, b.tsx and 3 more": by name, as they were dropped.
std::string NoMapReason(const std::vector<std::string>& dropped)
{
    constexpr std::size_t kNamesShown = 3;
    std::string reason = "No map among the dropped files (.tmx or .tmj): ";
    for (std::size_t i = 0; i < dropped.size() && i < kNamesShown; ++i)
        reason += (i > 0 ? ", " : "") + std::filesystem::path(dropped[i]).filename().string();
    if (dropped.size() > kNamesShown) reason += " and " + std::to_string(dropped.size() - kNamesShown) + " more";
    return reason;
}

void RequireFilesPresent(const std::vector<std::string>& files, std::string& blamed)
{
    for (const std::string& file : files)
    {
        if (FileExists(file.c_str())) continue;
        blamed = file;
        throw std::runtime_error("the file is missing");
    }
}

} // namespace

LiveReload::LiveReload(MapReloadTarget map, AsperiteAnimationLoader& sheetLoader, ecs::Entity playerEntity,
                       std::optional<FileWatchMethod> watch)
    : mapTarget(std::move(map)), loader(sheetLoader), player(playerEntity)
{
    if (watch) watcher = std::make_unique<FileWatcher>(*watch);
    WatchLoadedFiles();
}

void LiveReload::Update(double nowSeconds)
{
    if (!watcher) return;
    const std::vector<std::string> changed = watcher->TakeChanges(nowSeconds);
    if (!changed.empty()) Apply(changed);
}

void LiveReload::Apply(const std::vector<std::string>& changedFiles)
{
    const std::vector<std::string> mapFiles = MapFiles();
    const std::vector<std::string> sheetFiles = SheetFiles();
    const std::vector<std::string> audioFiles = AudioFiles();
    const std::vector<std::string> objectSheetFiles = ObjectSheetFiles(mapTarget.world->Registry());
    std::vector<std::string> mapChanged;
    std::vector<std::string> sheetChanged;
    std::vector<std::string> audioChanged;
    std::vector<std::string> objectSheetChanged;
    for (const std::string& file : changedFiles)
    {
        if (Contains(mapFiles, file)) mapChanged.push_back(file);
        if (Contains(sheetFiles, file)) sheetChanged.push_back(file);
        if (Contains(audioFiles, file)) audioChanged.push_back(file);
        if (Contains(objectSheetFiles, file)) objectSheetChanged.push_back(file);
    }
    bool filesMayDiffer = false;
    if (!worldPath.empty() && worldOpener && Contains(changedFiles, worldPath))
        filesMayDiffer |= Attempt("map", {worldPath}, [&] { worldOpener(worldPath); }, counts.map);
    if (!mapChanged.empty())
    {
        const bool loaded = Attempt("map", mapChanged, [&] { ReloadMap(mapTarget, mapChanged); }, counts.map);
        // Without a map, the failed read's own files are the ones to watch, and a new save may name others.
        filesMayDiffer |= loaded || mapTarget.map->get() == nullptr;
    }
    if (!sheetChanged.empty() &&
        Attempt("sheet", sheetChanged, [&] { ReloadSheet(loader, mapTarget.world->Registry(), player); },
                counts.sheet))
    {
        filesMayDiffer = true;
        const std::string missing = MissingClipsNotice(mapTarget.world->Registry(), player, loader.JsonPath());
        if (!missing.empty()) Fail("sheet", missing, "Sheet reloaded: ");
    }
    // A map reload made its objects afresh from the files on disk; otherwise their saved sheets are read again.
    if (mapChanged.empty() && !objectSheetChanged.empty())
        Attempt(
            "object sheet", objectSheetChanged,
            [&] { ReloadObjectSheets(mapTarget.world->Registry(), *mapTarget.resources, objectSheetChanged); },
            counts.sheet);
    for (const std::string& file : audioChanged)
        Attempt(
            file, {file}, [&] { ReloadAudio(*mapTarget.resources, mapTarget.world->Registry(), file); }, counts.audio);
    // A good map or sheet may pull in other files than before; a failed one leaves the last good set watched.
    if (filesMayDiffer) WatchLoadedFiles();
}

void LiveReload::LoadDropped(const std::vector<std::string>& files)
{
    std::vector<std::string> dropped;
    for (const std::string& file : files) dropped.push_back(tiled::NormalizePath(file));
    for (const std::string& file : dropped)
        if (IsMapFile(file)) droppedMap = file;
    // A drop that loads nothing says so rather than seeming lost; it is gone at the next drop or good reload.
    std::erase_if(failures, [](const Failure& failure) { return failure.source == kDropSource; });
    if (droppedMap.empty() && !NamesLoadedFile(dropped))
    {
        Fail(kDropSource, NoMapReason(dropped), "");
        return;
    }
    if (droppedMap.empty())
    {
        Apply(dropped);
        return;
    }
    if (worldOpener && (tiled::IsWorldFilePath(droppedMap) || !worldPath.empty()))
    {
        if (!Attempt("map", {droppedMap}, [&] { worldOpener(droppedMap); }, counts.map)) return;
        droppedMap.clear();
        return;
    }
    MapReloadTarget target = mapTarget;
    target.mapPath = droppedMap;
    if (!Attempt("map", {droppedMap}, [&] { ReloadMap(target, dropped); }, counts.map)) return;
    mapTarget.mapPath = droppedMap;
    droppedMap.clear();
    WatchLoadedFiles();
}

void LiveReload::FollowMap(const std::string& mapPath, ecs::Entity mapEntity)
{
    std::erase_if(failures, [](const Failure& failure) { return failure.source == "door"; });
    mapTarget.mapEntity = mapEntity;
    if (mapTarget.mapPath == mapPath) return;
    mapTarget.mapPath = mapPath;
    WatchLoadedFiles();
}

void LiveReload::SetWorldOpener(std::function<void(const std::string& path)> opener)
{
    worldOpener = std::move(opener);
}

void LiveReload::FollowWorld(const std::string& path)
{
    if (worldPath == path) return;
    worldPath = path;
    WatchLoadedFiles();
}

void LiveReload::ShowDoorFailure(const std::string& reason)
{
    std::erase_if(failures, [](const Failure& failure) { return failure.source == "door"; });
    Fail("door", reason, "Door failed: ");
}

const std::string& LiveReload::Notice() const
{
    static const std::string none;
    return failures.empty() ? none : failures.back().notice;
}

bool LiveReload::Attempt(const std::string& source, const std::vector<std::string>& files,
                         const std::function<void()>& reload, int& successes)
{
    std::erase_if(failures, [&](const Failure& failure) { return failure.source == source; });
    std::string blamed = files.front();
    try
    {
        RequireFilesPresent(files, blamed);
        reload();
        std::erase_if(failures, [](const Failure& failure) { return failure.source == kDropSource; });
        ++successes;
        return true;
    }
    catch (const tiled::MapLoadError& error)
    {
        if (mapTarget.map->get() == nullptr) unloadedMapFiles = error.Files();
        Fail(source, error.Reason()); // the reader names the file at fault, which may not be the one saved
        return false;
    }
    catch (const std::exception& error)
    {
        Fail(source, blamed + ": " + error.what());
        return false;
    }
}

void LiveReload::ShowMapStartFailure(const std::string& reason, std::vector<std::string> openedFiles)
{
    unloadedMapFiles = std::move(openedFiles);
    failures.push_back({"map", ShortenPaths("Load failed: " + reason)}); // printed already, as the map failed
    WatchLoadedFiles();
}

void LiveReload::Fail(const std::string& source, const std::string& reason, const char* prefix)
{
    Failure failure{source, ShortenPaths(prefix + reason)};
    std::printf("%s\n", failure.notice.c_str());
    std::fflush(stdout);
    failures.push_back(std::move(failure));
}

void LiveReload::WatchLoadedFiles()
{
    if (!watcher) return;
    std::vector<std::string> files = MapFiles();
    if (!worldPath.empty()) files.push_back(worldPath);
    for (std::string& file : SheetFiles()) files.push_back(std::move(file));
    for (std::string& file : AudioFiles()) files.push_back(std::move(file));
    for (std::string& file : ObjectSheetFiles(mapTarget.world->Registry())) files.push_back(std::move(file));
    watcher->Watch(files);
}

bool LiveReload::NamesLoadedFile(const std::vector<std::string>& files) const
{
    for (const std::vector<std::string>& loaded :
         {MapFiles(), SheetFiles(), AudioFiles(), ObjectSheetFiles(mapTarget.world->Registry())})
        for (const std::string& file : files)
            if (Contains(loaded, file)) return true;
    return false;
}

std::vector<std::string> LiveReload::MapFiles() const
{
    // Without a map, the file named at start-up and every file its failed read opened are watched, so fixing any
    // of them brings the map in.
    const tiled::MapRuntime* map = mapTarget.map->get();
    if (map != nullptr) return map->SourceFiles();
    if (!worldPath.empty()) return {}; // between a world's maps: its file is watched as the world's
    std::vector<std::string> files{mapTarget.mapPath};
    files.insert(files.end(), unloadedMapFiles.begin(), unloadedMapFiles.end());
    return files;
}

std::vector<std::string> LiveReload::SheetFiles() const
{
    if (loader.JsonPath().empty()) return {};
    return {loader.JsonPath(), loader.ImagePath()};
}

std::vector<std::string> LiveReload::AudioFiles() const
{
    std::vector<std::string> files;
    ecs::Registry& registry = mapTarget.world->Registry();
    registry.view<const AudioMusicComponent>().each(
        [&](const AudioMusicComponent& music) { files.push_back(music.path); });
    registry.view<const AudioDashSfxComponent>().each(
        [&](const AudioDashSfxComponent& sfx) { files.push_back(sfx.path); });
    registry.view<const AudioFootstepSfxComponent>().each(
        [&](const AudioFootstepSfxComponent& steps) { files.push_back(steps.path); });
    std::erase_if(files, [](const std::string& file) { return file.empty(); });
    return files;
}

// The notice wraps onto as many lines as the window's width needs (a long path breaks between letters), so the
// reason always shows whole; the band grows upwards to hold them.
std::vector<std::string> ReloadNoticeLines(const std::string& notice, int screenWidth)
{
    const auto width = static_cast<float>(std::max(screenWidth - 2 * kNoticeMargin, kNoticeFontSize));
    const auto measure = [](std::string_view text) {
        return static_cast<float>(MeasureText(std::string(text).c_str(), kNoticeFontSize));
    };
    std::vector<std::string> lines;
    for (WrappedLine& line : WrapText(notice, width, measure, LongWords::Break)) lines.push_back(std::move(line.text));
    return lines;
}

int ReloadNoticeHeight(const std::string& notice, int screenWidth)
{
    if (notice.empty()) return 0;
    return static_cast<int>(ReloadNoticeLines(notice, screenWidth).size()) * kNoticeLineHeight + kNoticeMargin;
}

void DrawReloadNotice(const LiveReload& reload)
{
    const std::string& notice = reload.Notice();
    if (notice.empty()) return;
    const std::vector<std::string> lines = ReloadNoticeLines(notice, GetScreenWidth());
    const int bandHeight = static_cast<int>(lines.size()) * kNoticeLineHeight + kNoticeMargin;
    int y = GetScreenHeight() - bandHeight;
    DrawRectangle(0, y, GetScreenWidth(), bandHeight, Color{0, 0, 0, 170}); // red reads on any map
    y += kNoticeMargin / 2 + (kNoticeLineHeight - kNoticeFontSize) / 2;
    for (const std::string& line : lines)
    {
        DrawText(line.c_str(), kNoticeMargin, y, kNoticeFontSize, kNoticeRed);
        y += kNoticeLineHeight;
    }
}
