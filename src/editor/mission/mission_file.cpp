#include "editor/mission/mission_file.h"

namespace bkn {

std::string MissionSection::value(std::string_view key, const std::string& fallback) const {
    (void)key;
    return fallback;
}
int  MissionSection::indexOfKey(std::string_view key, int from) const { (void)key, (void)from; return -1; }
void MissionSection::setValue(std::string_view key, const std::string& value) { (void)key, (void)value; }
int  MissionSection::insertLine(std::string_view key, const std::string& value) { (void)key, (void)value; return -1; }

std::string MissionFile::write() const { return {}; }
std::string MissionFile::text() const { return {}; }
int         MissionFile::findTrigger(std::string_view name) const { (void)name; return -1; }

bool readMissionFile(MissionFile& file, const std::string& path, const std::string& missionId, std::string& error) {
    (void)file, (void)missionId;
    error = "can't open " + path;
    return false;
}

bool parseSectionHeader(std::string_view line, std::string& type, std::string& id, std::string& headerTail) {
    (void)line, (void)type, (void)id, (void)headerTail;
    return false;
}
int                 commentStart(std::string_view text) { (void)text; return -1; }
std::string         trimSpaces(std::string_view text) { return std::string(text); }
std::vector<WordAt> splitWords(std::string_view text) { (void)text; return {}; }

}  // namespace bkn
