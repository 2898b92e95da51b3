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
    // A list rather than a deque: an empty table then costs no allocation, and
    // a load makes dozens of tables, most of them empty or small.
    std::list<T> records;

    T& findOrAdd(std::string_view id) {
        if (T* found = find(id)) return *found;
        T& record = records.emplace_back();
        record.id = std::string(id);
        index.emplace(toLowerAscii(id), &record);
        return record;
    }
    T* find(std::string_view id) const {
        auto it = index.find(toLowerAscii(id));
        return it == index.end() ? nullptr : it->second;
    }
    size_t size() const { return records.size(); }
    auto   begin() { return records.begin(); }
    auto   end() { return records.end(); }
    auto   begin() const { return records.begin(); }
    auto   end() const { return records.end(); }

private:
    std::unordered_map<std::string, T*> index;  // lower-cased id -> first record with it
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
