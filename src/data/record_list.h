#pragma once
// A list that a load empties and fills again, over storage that keeps every
// record it ever made: the world and the game hold pointers to these records
// across a reload, so none is ever freed or moved.

#include <cstddef>
#include <list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bkn {

template <class T>
class RecordList {
public:
    template <class Ref, class Ptr>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type        = T;
        using difference_type   = std::ptrdiff_t;
        using reference         = Ref;
        using pointer           = Ptr;

        Iterator() = default;
        explicit Iterator(typename std::vector<T*>::const_iterator at) : at_(at) {}
        Ref       operator*() const { return **at_; }
        Ptr       operator->() const { return *at_; }
        Iterator& operator++() { ++at_; return *this; }
        Iterator  operator++(int) { Iterator was = *this; ++at_; return was; }
        bool      operator==(const Iterator& other) const { return at_ == other.at_; }
        bool      operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        typename std::vector<T*>::const_iterator at_;
    };
    using iterator       = Iterator<T&, T*>;
    using const_iterator = Iterator<const T&, const T*>;

    RecordList() = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;
    // Moves go through swap, which keeps every record where it is.
    RecordList(RecordList&& other) noexcept { swap(other); }
    RecordList& operator=(RecordList&& other) noexcept {
        RecordList emptied;
        emptied.swap(other);
        swap(emptied);
        return *this;
    }
    void swap(RecordList& other) noexcept {
        kept_.swap(other.kept_);
        items_.swap(other.items_);
    }

    // Appends the record of this id: the n-th record of an id in this list is
    // the n-th record ever made with that id, given its defaults again in place.
    T& add(std::string_view id) {
        size_t occurrence = 0;
        for (const T* item : items_)
            if (item->id == id) ++occurrence;
        T* record = nullptr;
        for (T& candidate : kept_) {
            if (candidate.id != id) continue;
            if (occurrence == 0) {
                record = &candidate;
                break;
            }
            --occurrence;
        }
        if (record) *record = T{};
        else record = &kept_.emplace_back();
        record->id = std::string(id);
        items_.push_back(record);
        return *record;
    }
    T& emplace_back() { return add({}); }

    // Empties the list; the records stay in storage.
    void clear() { items_.clear(); }

    size_t   size() const { return items_.size(); }
    bool     empty() const { return items_.empty(); }
    T&       operator[](size_t i) { return *items_[i]; }
    const T& operator[](size_t i) const { return *items_[i]; }
    T&       at(size_t i) { return *items_.at(i); }
    const T& at(size_t i) const { return *items_.at(i); }
    T&       back() { return *items_.back(); }
    const T& back() const { return *items_.back(); }

    iterator       begin() { return iterator(items_.cbegin()); }
    iterator       end() { return iterator(items_.cend()); }
    const_iterator begin() const { return const_iterator(items_.cbegin()); }
    const_iterator end() const { return const_iterator(items_.cend()); }

private:
    std::list<T>    kept_;   // every record ever made; fixed addresses; empty costs no allocation
    std::vector<T*> items_;  // this load's records, file order
};

}  // namespace bkn
