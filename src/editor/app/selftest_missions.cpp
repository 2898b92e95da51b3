// The self-test's mission steps: every mission read and written back, a
// scratch mission made and edited, and a save over a change made elsewhere.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL3/SDL.h>

#include "base/ini.h"
#include "data/folders.h"
#include "data/rules.h"
#include "defs/mission_def.h"
#include "editor/app/selftest.h"
#include "editor/app/selftest_units.h"
#include "editor/mission/mission_file.h"
#include "editor/mission/mission_life.h"
#include "editor/mission/trigger_line.h"
#include "game/game.h"

namespace bkn::selftest_missions {

namespace {

// Checks mission files in two ways: the ones on disk are read, compared with their own text and
// parsed line by line, and a scratch mission is created, edited and saved. missionSteps runs the
// parts in order, and the order matters, because the save conflict test opens the scratch file
// that missionMadeAndEdited leaves behind. Failures are logged in detail first and then summed up
// in one selftestResultLine per part.
constexpr const char* kScratchName = "bkn_editor_missiontest.ini";
// Used to create the scratch mission and for each later read of it, so these must stay the same.
constexpr const char* kMissionId = "SelfTestMission";

// The file's bytes without carriage returns and trailing line feeds; false when it can't be read.
bool readWithoutLineEnds(const std::string& path, std::string& text) {
    // Binary mode keeps the stream from translating line ends itself, so the stripping below works
    // alike on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text.clear();
    for (const char c : bytes.str())
        if (c != '\r') text.push_back(c);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return true;
}

// Gives the document's text the same ending as readWithoutLineEnds gives the file's, so a
// differing number of final line feeds isn't a mismatch. Carriage returns are left in.
std::string withoutTrailingLineFeeds(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The missions of the data folder, then the user folder's own.
std::vector<MissionListEntry> missionsOnDisk() {
    std::vector<MissionListEntry> list = scanMissionList(rules().dataFolder);
    const std::string& user = userFolderPath();
    // When both folders are the same, a second scan would list and count each mission twice.
    if (!user.empty() && user != rules().dataFolder) {
        std::vector<MissionListEntry> own = scanMissionList(user);
        list.insert(list.end(), own.begin(), own.end());
    }
    return list;
}

void everyMissionReadBack(SelftestRun& run) {
    int missions = 0, faults = 0, checkFaults = 0, mismatches = 0, nonForms = 0, scriptLines = 0;
    for (const MissionListEntry& entry : missionsOnDisk()) {
        MissionFile doc;
        std::string error;
        // An unreadable mission is a fault and is skipped, so it doesn't count towards missions. A
        // text that differs is a fault too, but its checks still go on.
        if (!readMissionFile(doc, entry.file, entry.id, error)) {
            SDL_Log("       %s: %s", entry.id.c_str(), error.c_str());
            ++faults;
            continue;
        }
        ++missions;
        std::string onDisk;
        if (!readWithoutLineEnds(entry.file, onDisk) || onDisk != withoutTrailingLineFeeds(doc.text())) {
            SDL_Log("       %s doesn't come back as it was written", entry.id.c_str());
            ++faults;
        }
        MissionDef mission;
        int        section = -1, line = -1;
        // The empty last argument means no map is named here, unlike in checkAgainst, which passes
        // one.
        if (!doc.check(mission, error, section, line, "")) {
            ++checkFaults;
            SDL_Log("       %s: %s (section %d line %d)", entry.id.c_str(), error.c_str(), section, line);
        }
        for (const MissionSection& s : doc.sections)
            for (const MissionLine& l : s.lines) {
                // Only When, Do and Start lines hold script, in any letter case. The parser is
                // told whether the line is a When, as the other two are read differently.
                const bool when = equalsNoCase(l.key, "When");
                if (!when && !equalsNoCase(l.key, "Do") && !equalsNoCase(l.key, "Start")) continue;
                ++scriptLines;
                TriggerLineForm form;
                if (!parseTriggerLine(form, l.value, when)) {
                    SDL_Log("       not a form: %s = %s", l.key.c_str(), l.value.c_str());
                    ++nonForms;
                    continue;
                }
                const std::string text = form.text();
                // Compared as split words rather than raw strings, since the form writes its text
                // anew and needn't repeat the original spacing.
                if (splitValueWords(l.value) != splitValueWords(text)) {
                    SDL_Log("       %s = %s\n         comes back as %s", l.key.c_str(), l.value.c_str(), text.c_str());
                    ++mismatches;
                }
            }
    }
    // At least one mission must have been read, so empty folders fail instead of passing with
    // nothing checked.
    SDL_Log("       %d missions, %d script lines", missions, scriptLines);
    selftestResultLine(run, "missions: read and written back as they were, every line a form, every mission checks out",
                       missions >= 1 && faults == 0 && checkFaults == 0 && mismatches == 0 && nonForms == 0);
}

// The check of doc against the map; the mission as read, the error and the fault's place.
struct Checked {
    bool        passed = false;
    MissionDef  mission;
    std::string error;
    // Both stay -1 unless the check names a place.
    int         section = -1, line = -1;
};

Checked checkAgainst(const MissionFile& doc, const std::string& map) {
    Checked c;
    c.passed = doc.check(c.mission, c.error, c.section, c.line, map);
    return c;
}

void missionMadeAndEdited(SelftestRun& run, const std::string& path) {
    // The mission needs a map name even when the open document has no id.
    const std::string map = run.game.editor.doc.id.empty() ? std::string("TestLand") : run.game.editor.doc.id;
    MissionFile       doc;
    std::string       error;
    bool made = !path.empty() &&
                createMissionFile(doc, path, kMissionId, "Self Test", map, {{100.0f, 100.0f}, {300.0f, 300.0f}}, error);
    if (made) {
        const Checked c = checkAgainst(doc, map);
        made = c.passed;
        if (!c.passed) error = c.error;
    }
    bool added = false, rewritten = false, caught = false, saved = false, reread = false;
    int  renamed = 0, faultSection = -1, faultLine = -1;
    if (made && !doc.sections.empty()) {
        doc.sections[0].insertLine("Area", "Bridge 200 200 25");
        // The reference is taken after the new section is in place and no section is added while
        // it is used, since growing the list could leave it dangling.
        MissionSection& ambush = doc.sections.emplace_back();
        ambush.type = "Trigger";
        ambush.id = "Ambush";
        ambush.insertLine("When", "Inside 0 Bridge 2");
        ambush.insertLine("Do", "Spawn 1 RifleInfantry Start2 count 4 tag Ambushers");
        ambush.insertLine("Do", "AttackMove Ambushers Bridge");
        ambush.insertLine("Do", "Message Control: contact at the bridge; watch it");
        Checked c = checkAgainst(doc, map);
        // One trigger and one area were added here, so totals of 2 and 3 mean the new mission came
        // with one trigger and two areas.
        added = c.passed && c.mission.triggers.size() == 2 && c.mission.areas.size() == 3;
        if (!c.passed) error = c.error;

        // Three places change: the Area line itself, the When line and the AttackMove line. The
        // word bridge in the message is plain text and must not count. The check after it would
        // fail if a reference still used the old name.
        renamed = doc.renameReferences("Bridge", "OldBridge", ReferenceKind::Area);
        c = checkAgainst(doc, map);
        rewritten = renamed == 3 && c.passed;
        if (!c.passed && error.empty()) error = c.error;

        MissionSection& last = doc.sections.back();
        if (last.lines.size() > 1) {
            // Kept so the good line can be put back; the save and the reading back below need a
            // mission that passes its check.
            const std::string value = last.lines[1].value;
            last.lines[1].value = "Spawn 1 NoSuchUnit Start2";
            c = checkAgainst(doc, map);
            faultSection = c.section;
            faultLine = c.line;
            caught = !c.passed && c.section == static_cast<int>(doc.sections.size()) - 1 && c.line == 1;
            last.lines[1].value = value;
        }

        std::string saveError;
        saved = saveMissionFile(doc, saveError, false);
        // Later errors are kept only if none was noted before, so the log shows the first cause.
        if (!saved && error.empty()) error = saveError;
        MissionFile again;
        std::string readError;
        reread = readMissionFile(again, path, kMissionId, readError) && again.text() == doc.text() &&
                 checkAgainst(again, map).passed;
        if (!reread && error.empty()) error = readError;
    }
    const bool passed = made && added && rewritten && caught && saved && reread;
    if (!passed)
        SDL_Log("       %s (renamed %d, caught %d at %d/%d)", error.c_str(), renamed, caught ? 1 : 0, faultSection,
                faultLine);
    selftestResultLine(run,
                       "missions: made, an area and a trigger added, renamed, a mistake caught where it is, saved and "
                       "read back",
                       passed);
}

void saveOverChangeElsewhere(SelftestRun& run, const std::string& path) {
    MissionFile a, b;
    std::string error;
    // Both copies are read before either is saved, so b still reflects the file as it was before
    // a's change. The sections are tested because sections[0] is used below.
    const bool  opened = !path.empty() && readMissionFile(a, path, kMissionId, error) &&
                        readMissionFile(b, path, kMissionId, error) && !a.sections.empty() && !b.sections.empty();
    bool firstSaved = false, refused = false, forced = false, second = false;
    if (opened) {
        a.sections[0].setValue("Name", "First");
        firstSaved = saveMissionFile(a, error, false);
        b.sections[0].setValue("Name", "Second");
        std::string refusal;
        // A refusal counts only with this wording in its message, so a save failing for another
        // reason doesn't pass. Changing the message means changing this test.
        refused = !saveMissionFile(b, refusal, false) && refusal.find("changed on disk") != std::string::npos;
        forced = saveMissionFile(b, error, true);
        MissionFile c;
        // Reading the file afresh proves that the forced save replaced First on disk, not just in
        // memory.
        second = readMissionFile(c, path, kMissionId, error) && !c.sections.empty() &&
                 c.sections[0].value("Name") == "Second";
    }
    selftestResultLine(run, "missions: a save over a change made elsewhere is refused, then made when asked",
                       firstSaved && refused && forced && second);
}

}  // namespace

void missionSteps(SelftestRun& run) {
    const std::string path = run.scratch(kScratchName).string();
    // Clears what an earlier run may have left, so the mission is created from nothing.
    removeScratch(path);
    everyMissionReadBack(run);
    missionMadeAndEdited(run, path);
    saveOverChangeElsewhere(run, path);
    removeScratch(path);
}

}  // namespace bkn::selftest_missions
