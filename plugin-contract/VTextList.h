#pragma once
// The ordered text list behind a document's file-information lists, shared by host and plug-ins.
// Plain data on the malloc heap, so either side may clear, append to and read a list the other made.

#include "VStr.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>

struct VTextList {
    int32_t Count;
    int32_t Capacity;
    char** Items; // VStr slots

    std::string_view get(int32_t i) const noexcept {
        return (i >= 0 && i < Count) ? vstr::view(Items[i]) : std::string_view();
    }
    std::string_view first() const noexcept { return get(0); }

    void add(std::string_view s) {
        if (Count == Capacity) {
            const int32_t cap = Capacity ? Capacity * 2 : 4;
            auto* grown = static_cast<char**>(std::realloc(Items, sizeof(char*) * static_cast<size_t>(cap)));
            if (!grown) throw std::bad_alloc();
            Items = grown;
            Capacity = cap;
        }
        Items[Count] = vstr::make(s);
        ++Count;
    }

    void clear() noexcept {
        for (int32_t i = 0; i < Count; ++i) vstr::release(Items[i]);
        Count = 0;
    }

    // Frees the item array too; the list is then empty and reusable.
    void dispose() noexcept {
        clear();
        std::free(Items);
        Items = nullptr;
        Capacity = 0;
    }
};

static_assert(sizeof(VTextList) == 16);
