// live_reload.h: the authoring loop. Watches every file the game loaded (the map and all it pulls in, the player's
// sheet and image, the sheets of the map's living objects, the audio files) and reloads what a settled save
// changed; asset_reload.h does each reload.
// A save that does not load leaves the game running as it was and raises a one-line notice until a good save.
// A map dropped onto the window replaces the running one the same way.
#pragma once

#include "app/asset_reload.h"
#include "platform/file_watcher.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Successful reloads of each kind since start-up.
struct ReloadCounts
{
    int map = 0;
    int sheet = 0; // the player's sheet and the map objects' sheets
    int audio = 0;
};

class LiveReload
{
  public:
    // Everything is borrowed from the entry point, which outlives this. Starts watching at once; without a watch
    // method it reloads only what Apply and LoadDropped are given.
    LiveReload(MapReloadTarget map, AsperiteAnimationLoader& loader, ecs::Entity player,
               std::optional<FileWatchMethod> watch = FileWatchMethod::Notify);

    // Reloads whatever settled since the last call; nowSeconds is a monotonic clock reading. Once a frame.
    void Update(double nowSeconds);
    // Reloads for these changed files at once, as Update does for the files the watcher reports.
    void Apply(const std::vector<std::string>& changedFiles);

    // Files dropped onto the window: the last map among them (.tmx or .tmj) replaces the running map, the player
    // keeping its place, and from then on is the map that saves reload. Without a map among them they count as
    // saves of the files they name; and while a dropped map has not loaded yet, they retry it (a map dropped
    // first, its tileset after). Files that are none of these raise a notice naming them: there was no map.
    void LoadDropped(const std::vector<std::string>& files);

    // The player is now in the map `mapPath`, held by `mapEntity` (through a door, or walking across a world): from
    // now on its saves reload it there, and a door's earlier failure notice is cleared.
    void FollowMap(const std::string& mapPath, ecs::Entity mapEntity);
    // Plays a world file in place of what plays, or a map in place of a world; throws the reason. The entry point
    // sets it: a drop of a world, or of a map while a world plays, and a save of the world file go through it.
    void SetWorldOpener(std::function<void(const std::string& path)> opener);
    // The world file played now, watched so that its saves reopen it; empty when a single map plays.
    void FollowWorld(const std::string& worldPath);

    // A door whose target did not load: "Door failed: <reason>" as the notice until the next good door.
    void ShowDoorFailure(const std::string& reason);

    const ReloadCounts& Counts() const
    {
        return counts;
    }
    // "Reload failed: <file>: <reason>" for the latest failure not yet mended by a good save; empty otherwise.
    const std::string& Notice() const;
    // The map did not load at start-up: shows "Load failed: <reason>" as the notice until a good save, and watches
    // every file the failed read opened, so fixing any of them brings the map in.
    void ShowMapStartFailure(const std::string& reason, std::vector<std::string> openedFiles);

  private:
    struct Failure
    {
        std::string source; // "map", "sheet" or an audio file: a good reload of the same source clears it
        std::string notice;
    };

    void WatchLoadedFiles();
    // Runs one reload; on failure records and prints the notice, blaming the first missing file or files.front().
    bool Attempt(const std::string& source, const std::vector<std::string>& files, const std::function<void()>& reload,
                 int& successes);
    // Records and prints "<prefix><reason>", the notice until `source` next reloads well.
    void Fail(const std::string& source, const std::string& reason, const char* prefix = "Reload failed: ");
    // Whether any of the files is one the running game loaded (its map's, sheet's or audio files).
    bool NamesLoadedFile(const std::vector<std::string>& files) const;
    std::vector<std::string> MapFiles() const;
    std::vector<std::string> SheetFiles() const;
    std::vector<std::string> AudioFiles() const;

    MapReloadTarget mapTarget;
    AsperiteAnimationLoader& loader;
    ecs::Entity player;
    std::unique_ptr<FileWatcher> watcher; // null when only told of changes
    std::string droppedMap;               // a dropped map that has not loaded yet
    ReloadCounts counts;
    std::vector<Failure> failures; // oldest first
    std::vector<std::string> unloadedMapFiles; // while no map is loaded: the files its last failed read opened
    std::function<void(const std::string&)> worldOpener;
    std::string worldPath; // the world file played; empty for a single map
};

// The notice broken into lines that fit a window `screenWidth` pixels wide.
std::vector<std::string> ReloadNoticeLines(const std::string& notice, int screenWidth);
// The height of the band the notice takes along the bottom of such a window, in pixels; 0 without a notice.
int ReloadNoticeHeight(const std::string& notice, int screenWidth);
// The notice in red along the bottom of the screen; nothing when there is none.
void DrawReloadNotice(const LiveReload& reload);
