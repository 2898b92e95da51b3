#pragma once
// The open mission's sections at one moment: a step of its undo history.
// Sections equal to those of the snapshot taken before share its copies, so a
// long history of small edits keeps one copy of what they left alone.

#include <cstddef>
#include <memory>
#include <vector>

#include "editor/mission/mission_file.h"

namespace bkn {

class MissionSnapshot {
public:
    MissionSnapshot() = default;
    // The sections as they stand, none shared.
    MissionSnapshot(const std::vector<MissionSection>& sections);  // NOLINT: a snapshot stands for its sections
    // The sections as they stand; those equal to previous's at the same place share its copies.
    MissionSnapshot(const std::vector<MissionSection>& sections, const MissionSnapshot& previous);

    std::vector<MissionSection> sections() const;
    size_t                      size() const { return sections_.size(); }
    bool                        empty() const { return sections_.empty(); }
    const MissionSection&       operator[](size_t i) const { return *sections_[i]; }
    // Whether section i is the very copy that other holds at i.
    bool                        shares(const MissionSnapshot& other, size_t i) const;

    bool operator==(const MissionSnapshot& other) const;
    bool operator==(const std::vector<MissionSection>& sections) const;

private:
    std::vector<std::shared_ptr<const MissionSection>> sections_;
};

}  // namespace bkn
