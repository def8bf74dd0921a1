// A list of stage objects that flows may change while it is being walked:
// objects are walked by index, a removal only marks the object, and marked
// objects are swept out after the walk. Objects are found by serial number
// through one map, so one object refers to another by number, never by
// pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace ulv {

// T must have `int32_t nSerial` and `bool bRemoved`.
template <class T>
class cObjectList {
public:
    // Appends an object (it keeps the serial number it was given).
    T& Add(std::unique_ptr<T> obj)
    {
        T& ref = *obj;
        m_bySerial[ref.nSerial] = &ref;
        m_items.push_back(std::move(obj));
        return ref;
    }

    size_t Size() const { return m_items.size(); }
    T& operator[](size_t i) { return *m_items[i]; }
    const T& operator[](size_t i) const { return *m_items[i]; }

    // The live object with this serial number, or nullptr (also once it was
    // marked for removal).
    T* Find(int32_t serial) const
    {
        auto it = m_bySerial.find(serial);
        return it == m_bySerial.end() || it->second->bRemoved ? nullptr : it->second;
    }

    // Marks an object; it stays in place until Sweep, so indices held by a
    // walk in progress stay valid.
    void Remove(T& obj) { obj.bRemoved = true; }

    // Drops every marked object, keeping the order of the others.
    void Sweep()
    {
        size_t out = 0;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i]->bRemoved) {
                m_bySerial.erase(m_items[i]->nSerial);
                continue;
            }
            if (out != i) m_items[out] = std::move(m_items[i]);
            ++out;
        }
        m_items.resize(out);
    }

    void Clear()
    {
        m_items.clear();
        m_bySerial.clear();
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
    std::unordered_map<int32_t, T*> m_bySerial;
};

// Serial numbers of one stage: the hero first, then the placements in
// order, then everything summoned.
class cSerialCounter {
public:
    void Reset() { m_next = 0; }
    int32_t Next() { return m_next++; }
    int32_t Peek() const { return m_next; }

private:
    int32_t m_next = 0;
};

}  // namespace ulv
