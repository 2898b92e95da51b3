// Recovery copies of a map with unsaved changes: the tick that writes them on a
// background task, the offer to recover one, and putting one back in place.
//
// Index
// [SECTION] Times
// [SECTION] Restoring a copy
// [SECTION] Tick and task
// [SECTION] Recovery offer

#include "editor/app/editor_autosave.h"

#include <chrono>
#include <utility>

#include <SDL3/SDL_log.h>

#include "editor/tools/map_document.h"
#include "editor/tools/status_line_local.h"
#include "map/map_paths.h"

namespace bkn {

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// [SECTION] Times
//-----------------------------------------------------------------------------

int64_t wholeMinutesSince(fs::file_time_type then, fs::file_time_type now) {
    if (now <= then) return 0;
    return std::chrono::duration_cast<std::chrono::minutes>(now - then).count();
}

fs::file_time_type lastWriteOrEarliest(const fs::path& file) {
    std::error_code ec;
    const fs::file_time_type time = fs::last_write_time(file, ec);
    return ec ? fs::file_time_type::min() : time;
}

//-----------------------------------------------------------------------------
// [SECTION] Restoring a copy
//-----------------------------------------------------------------------------

namespace {

// Working folders beside a map's folder, named as the map writer names its own:
// a leading '.' keeps them out of the map listing, and a save after a crash
// between the two renames puts a ".previous" folder back.
fs::path besideFolder(const fs::path& folder, const char* ending) {
    return folder.parent_path() / ("." + folder.filename().string() + ending);
}

// Every entry directly inside from copied into to, replacing one of the same name.
bool copyEntries(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    fs::directory_iterator it(from, ec);
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / it->path().filename();
        std::error_code kind;
        std::error_code step;
        if (it->is_directory(kind))
            fs::copy(it->path(), target,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks,
                     step);
        else
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, step);
        if (step) {
            error = "can't copy " + it->path().string() + ": " + step.message();
            return false;
        }
    }
    if (ec) error = "can't read " + from.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

bool restoreFolderFromCopy(const fs::path& copy, const fs::path& folder, KeptMapFolder& kept, std::string& error) {
    kept = KeptMapFolder{};
    const fs::path fresh = besideFolder(folder, ".restoring");
    const fs::path previous = besideFolder(folder, ".previous");
    std::error_code ec;
    if (!fs::is_directory(copy, ec)) {
        error = "there is no recovery copy in " + copy.string();
        return false;
    }
    fs::create_directories(folder.parent_path(), ec);
    if (!ec) fs::remove_all(fresh, ec);  // left by a crash
    if (!ec) fs::create_directory(fresh, ec);
    if (ec) {
        error = "can't create " + fresh.string() + ": " + ec.message();
        return false;
    }
    const auto fail = [&](const std::string& message) {
        std::error_code cleanup;
        fs::remove_all(fresh, cleanup);
        error = message;
        return false;
    };

    // The files of the folder that the copy doesn't hold stay as they are.
    const bool replacing = fs::exists(folder, ec);
    std::string message;
    if (replacing && !copyEntries(folder, fresh, message)) return fail(message);
    if (!copyEntries(copy, fresh, message)) return fail(message);

    if (!replacing) {
        fs::rename(fresh, folder, ec);
        if (ec) return fail("can't create " + folder.string() + ": " + ec.message());
        kept.folder = folder.string();
        return true;
    }
    fs::remove_all(previous, ec);
    if (!ec) fs::rename(folder, previous, ec);
    if (ec) return fail("can't replace " + folder.string() + ": " + ec.message());
    fs::rename(fresh, folder, ec);
    if (ec) {
        std::error_code back;
        fs::rename(previous, folder, back);
        return fail("can't replace " + folder.string() + ": " + ec.message());
    }
    kept.folder = folder.string();
    kept.previous = previous.string();
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Tick and task
//-----------------------------------------------------------------------------

void MapEditorApp::autosaveTick(float frameSeconds) {
    if (autosaveFuture.valid()) {
        // The copy in flight has the disk to itself; the timer waits for it.
        if (autosaveFuture.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        autosaveFuture.get();
    }
    // A copy that failed is said in the window, with the system's reason.
    if (!autosaveFailure.empty()) {
        showEditorToast(game, "Autosave failed: " + autosaveFailure);
        autosaveFailure.clear();
    }
    const EditorState& ed = game.editor;
    if (wasDirty && !ed.changed) {
        dropAutosave(ed.doc.id);
        autosavedChange = ed.editCount;
    }
    wasDirty = ed.changed;
    autosaveTimer += frameSeconds;
    if (!ed.changed || ed.editCount == autosavedChange || autosaveTimer < kAutosaveSeconds) return;

    autosaveTimer = 0.0f;
    autosavedChange = ed.editCount;
    MapDef doc = game.savedEditorDoc();
    if (doc.id.empty()) doc.id = "Untitled";
    autosaveFuture = std::async(std::launch::async, autosaveTask, std::move(doc), autosaveRoot, &autosaveFailure);
    // Said when the copy starts; quietly, as nothing went wrong.
    game.toastText = "Autosaved (a recovery copy; Ctrl+S still saves the map)";
    game.toastColour = {0.6f, 0.8f, 0.6f};
    game.toastSeconds = 2.0f;
}

fs::path MapEditorApp::autosavePathFor(const std::string& mapId) const {
    return autosaveRoot / "maps" / toLowerCopy(mapId.empty() ? std::string("Untitled") : mapId);
}

void MapEditorApp::dropAutosave(const std::string& mapId) {
    // A copy still being written would bring the folder back after it is gone.
    if (autosaveFuture.valid()) autosaveFuture.get();
    std::error_code ignored;
    fs::remove_all(autosavePathFor(mapId), ignored);
}

void autosaveTask(MapDef doc, fs::path root, std::string* failure) {
    std::error_code ignored;
    fs::create_directories(root / "maps", ignored);  // the writer names what stops it
    std::string error;
    if (writeMapFolder(doc, root.string(), error)) {
        SDL_Log("Map editor: autosaved %s", doc.id.c_str());
        return;
    }
    SDL_Log("Map editor: autosave failed: %s", error.c_str());
    *failure = error;
}

void openEditorDocument(MapEditorApp& app, const MapDef* map, int32_t metres) {
    EditorState& ed = app.game.editor;
    // Saved since the last tick: the copy goes now, as that tick would have done.
    if (app.wasDirty && !ed.changed) app.dropAutosave(ed.doc.id);
    app.game.openEditor(map, metres);
    app.wasDirty = false;
    app.autosavedChange = app.game.editor.editCount;
}

//-----------------------------------------------------------------------------
// [SECTION] Recovery offer
//-----------------------------------------------------------------------------

void MapEditorApp::offerAutosaveRecovery() {
    const std::string id = game.editor.doc.id;
    if (id.empty()) return;
    const fs::path copy = autosavePathFor(id) / "map.ini";
    std::error_code ec;
    if (!fs::is_regular_file(copy, ec)) return;
    const fs::path saved = fs::path(editorMapsBase()) / "maps" / toLowerCopy(id) / "map.ini";
    if (fs::exists(saved, ec) && lastWriteOrEarliest(saved) >= lastWriteOrEarliest(copy)) {
        dropAutosave(id);  // the saved map is at least as new: nothing to recover
        return;
    }
    recoverMapId = id;
    popupKind = kRecoverPopup;
}

}  // namespace bkn
