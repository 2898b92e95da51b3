#pragma once
// Find-or-add table of definition records with case-insensitive ids.

#include "base/ini.h"

#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace bkn {

template <class T>
class DefTable {
public:
    // Records never move once added: the world and other records point at them.
    // A record whose section a reload no longer has stays here, but is no longer
    // found: its id is gone from the data. A list rather than a deque: an empty
    // table then costs no allocation, and a load makes dozens of tables.
    std::list<T> records;

    T& findOrAdd(std::string_view id) {
        auto it = index.find(toLowerAscii(id));
        if (it != index.end()) {
            // The first section of a load spells the id: a reload takes a changed letter case.
            if (!it->second.loaded) it->second.record->id = std::string(id);
            it->second.loaded = true;
            return *it->second.record;
        }
        T& record = records.emplace_back();
        record.id = std::string(id);
        index.emplace(toLowerAscii(id), Slot{&record, true});
        return record;
    }
    // The record of this id in the latest load, or null.
    T* find(std::string_view id) const {
        auto it = index.find(toLowerAscii(id));
        return it == index.end() || !it->second.loaded ? nullptr : it->second.record;
    }
    // Whether the latest load named this record.
    bool loaded(const T& record) const { return find(record.id) == &record; }
    // A load starts: only the ids it names again are found afterwards.
    void beginLoad() {
        for (auto& [id, slot] : index) slot.loaded = false;
    }
    size_t size() const { return records.size(); }
    auto   begin() { return records.begin(); }
    auto   end() { return records.end(); }
    auto   begin() const { return records.begin(); }
    auto   end() const { return records.end(); }

private:
    struct Slot {
        T*   record = nullptr;  // the first record with this id
        bool loaded = false;    // named by the latest load
    };
    std::unordered_map<std::string, Slot> index;  // lower-cased id -> its record
};

// Gives every field its default and keeps the record's id: a later section
// with the same id replaces the earlier definition.
template <class T>
void resetKeepingId(T& record) {
    std::string id = std::move(record.id);
    record = T{};
    record.id = std::move(id);
}

}  // namespace bkn
