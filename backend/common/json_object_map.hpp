#pragma once

// The member store of our JSON objects: insertion-ordered, like nlohmann's ordered_map,
// but its members are pair<Key, T> instead of pair<const Key, T>.
//
// Why: a vector grows by moving its elements only when their move cannot throw. Copying a
// const key can throw, so ordered_map copies every member each time an object grows, and
// copying a JSON value recurses once per level of nesting. A parsed request such as
// {"x":[[[…]]],"a":1} then ran out of stack while adding "a". Here the key is movable, the
// members are moved, and nothing that parses or builds an object recurses on its depth.
// (Destroying a value is already iterative in the library.) The price is that code could
// change a key through an iterator; nothing here does.

#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brivo {

template <class Key, class T, class IgnoredLess = std::less<Key>, class IgnoredAllocator = void>
struct JsonObjectMap : std::vector<std::pair<Key, T>> {
    using key_type = Key;
    using mapped_type = T;
    using Container = std::vector<std::pair<Key, T>>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using value_type = typename Container::value_type;
    using key_compare = std::equal_to<>;

    JsonObjectMap() noexcept = default;
    template <class It>
    JsonObjectMap(It first, It last) : Container(first, last) {}
    JsonObjectMap(std::initializer_list<value_type> init) : Container(init) {}

    template <class K>
    iterator find(const K& key) {
        for (auto it = this->begin(); it != this->end(); ++it)
            if (it->first == key) return it;
        return this->end();
    }
    template <class K>
    const_iterator find(const K& key) const {
        for (auto it = this->begin(); it != this->end(); ++it)
            if (it->first == key) return it;
        return this->end();
    }
    template <class K>
    size_type count(const K& key) const {
        return find(key) == this->end() ? 0 : 1;
    }

    template <class K>
    std::pair<iterator, bool> emplace(K&& key, T&& value) {
        if (auto it = find(key); it != this->end()) return {it, false};
        Container::emplace_back(std::forward<K>(key), std::move(value));
        return {std::prev(this->end()), true};
    }

    template <class K>
    T& operator[](K&& key) {
        return emplace(std::forward<K>(key), T{}).first->second;
    }
    template <class K>
    const T& operator[](const K& key) const {
        return at(key);
    }

    template <class K>
    T& at(const K& key) {
        if (auto it = find(key); it != this->end()) return it->second;
        throw std::out_of_range("key not found");
    }
    template <class K>
    const T& at(const K& key) const {
        if (auto it = find(key); it != this->end()) return it->second;
        throw std::out_of_range("key not found");
    }

    iterator erase(iterator pos) { return Container::erase(pos); }
    iterator erase(iterator first, iterator last) { return Container::erase(first, last); }
    template <class K, std::enable_if_t<!std::is_convertible_v<K, const_iterator>, int> = 0>
    size_type erase(const K& key) {
        auto it = find(key);
        if (it == this->end()) return 0;
        Container::erase(it);
        return 1;
    }

    std::pair<iterator, bool> insert(value_type&& value) { return emplace(std::move(value.first), std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type& value) {
        if (auto it = find(value.first); it != this->end()) return {it, false};
        Container::push_back(value);
        return {std::prev(this->end()), true};
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    void insert(It first, It last) {
        for (; first != last; ++first) insert(*first);
    }
};

}  // namespace brivo
