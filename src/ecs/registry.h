// registry.h: the entity registry. Entities are 32-bit handles (20 index bits, 12 version bits); each component
// type lives in its own sparse set with paged storage, so adding components never moves existing ones.
// Views walk the smallest of their pools and test the others; `const` component types give read-only access.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ecs
{

enum class Entity : std::uint32_t
{
};

inline constexpr std::uint32_t kIndexBits = 20;
inline constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1u;
inline constexpr std::uint32_t kVersionMask = (1u << (32 - kIndexBits)) - 1u;

// The null handle: never valid, never returned by create.
inline constexpr Entity null{0xFFFFFFFFu};

constexpr std::uint32_t ToIndex(Entity entity) { return static_cast<std::uint32_t>(entity) & kIndexMask; }
constexpr std::uint32_t ToVersion(Entity entity) { return static_cast<std::uint32_t>(entity) >> kIndexBits; }
constexpr Entity MakeEntity(std::uint32_t index, std::uint32_t version)
{
    return Entity{(version << kIndexBits) | (index & kIndexMask)};
}

//------------------------------------------------------------------------------------------------------------------
// Storage: one sparse set per component type
//------------------------------------------------------------------------------------------------------------------

// Type-erased part of a pool, so the registry can remove an entity from every pool without knowing the types.
class PoolBase
{
  public:
    virtual ~PoolBase() = default;
    virtual void Remove(Entity entity) = 0;
    virtual void Clear() = 0;

    bool Contains(Entity entity) const
    {
        const std::uint32_t index = ToIndex(entity);
        const std::size_t page = index / kSparsePage;
        if (page >= sparse_.size() || !sparse_[page]) return false;
        const std::uint32_t slot = sparse_[page][index % kSparsePage];
        return slot != kAbsent && dense_[slot] == entity;
    }

    std::size_t Size() const { return dense_.size(); }
    const Entity* Entities() const { return dense_.data(); }

  protected:
    static constexpr std::size_t kSparsePage = 4096;
    static constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

    std::uint32_t SlotOf(Entity entity) const { return sparse_[ToIndex(entity) / kSparsePage][ToIndex(entity) % kSparsePage]; }

    std::uint32_t& SparseSlot(Entity entity)
    {
        const std::uint32_t index = ToIndex(entity);
        const std::size_t page = index / kSparsePage;
        if (page >= sparse_.size()) sparse_.resize(page + 1);
        if (!sparse_[page])
        {
            sparse_[page] = std::make_unique<std::uint32_t[]>(kSparsePage);
            std::fill_n(sparse_[page].get(), kSparsePage, kAbsent);
        }
        return sparse_[page][index % kSparsePage];
    }

    std::vector<std::unique_ptr<std::uint32_t[]>> sparse_;  // entity index -> slot in dense_
    std::vector<Entity> dense_;                              // packed entities, parallel to the components
};

template <typename T>
class Pool final : public PoolBase
{
  public:
    ~Pool() override { Clear(); }

    template <typename... Args>
    T& Emplace(Entity entity, Args&&... args)
    {
        assert(!Contains(entity) && "the entity already has this component");
        const std::size_t slot = dense_.size();
        if (slot / kPage >= pages_.size()) pages_.push_back(std::make_unique<Storage[]>(kPage));
        T* component = new (Address(slot)) T{std::forward<Args>(args)...};
        SparseSlot(entity) = static_cast<std::uint32_t>(slot);
        dense_.push_back(entity);
        return *component;
    }

    // Swap-and-pop: the last component moves into the freed slot.
    void Remove(Entity entity) override
    {
        if (!Contains(entity)) return;
        const std::uint32_t slot = SlotOf(entity);
        const std::size_t last = dense_.size() - 1;
        if (slot != last)
        {
            *Address(slot) = std::move(*Address(last));
            dense_[slot] = dense_[last];
            SparseSlot(dense_[slot]) = slot;
        }
        Address(last)->~T();
        SparseSlot(entity) = kAbsent;
        dense_.pop_back();
    }

    void Clear() override
    {
        for (std::size_t slot = 0; slot < dense_.size(); ++slot)
        {
            Address(slot)->~T();
            SparseSlot(dense_[slot]) = kAbsent;
        }
        dense_.clear();
    }

    T& Get(Entity entity)
    {
        assert(Contains(entity) && "the entity lacks this component");
        return *Address(SlotOf(entity));
    }

    T* TryGet(Entity entity) { return Contains(entity) ? Address(SlotOf(entity)) : nullptr; }

  private:
    static constexpr std::size_t kPage = 1024;
    struct Storage
    {
        alignas(T) unsigned char bytes[sizeof(T)];
    };

    T* Address(std::size_t slot)
    {
        return std::launder(reinterpret_cast<T*>(pages_[slot / kPage][slot % kPage].bytes));
    }

    std::vector<std::unique_ptr<Storage[]>> pages_;
};

namespace detail
{
inline std::size_t NextTypeIndex()
{
    static std::size_t counter = 0;
    return counter++;
}

// A small dense number per component type, shared by every registry.
template <typename T>
std::size_t TypeIndex()
{
    static const std::size_t index = NextTypeIndex();
    return index;
}
}  // namespace detail

//------------------------------------------------------------------------------------------------------------------
// View: every entity that has all of Ts
//------------------------------------------------------------------------------------------------------------------

template <typename... Ts>
class View
{
  public:
    explicit View(Pool<std::remove_const_t<Ts>>*... pools) : pools_{pools...}
    {
        lead_ = nullptr;
        ((lead_ = Smaller(lead_, pools)), ...);
    }

    // Calls fn(entity, components...) or fn(components...) for each match. Iterates the leading pool from the
    // back, so removing the current entity's components inside fn is safe.
    template <typename Fn>
    void each(Fn&& fn) const
    {
        if (!lead_) return;
        const Entity* entities = lead_->Entities();
        for (std::size_t i = lead_->Size(); i-- > 0;)
        {
            if (i >= lead_->Size()) continue;
            const Entity entity = entities[i];
            if (!ContainsAll(entity)) continue;
            if constexpr (std::is_invocable_v<Fn, Entity, Ts&...>)
                fn(entity, std::get<Pool<std::remove_const_t<Ts>>*>(pools_)->Get(entity)...);
            else
                fn(std::get<Pool<std::remove_const_t<Ts>>*>(pools_)->Get(entity)...);
        }
    }

    bool contains(Entity entity) const { return lead_ && ContainsAll(entity); }

    template <typename T>
    T& get(Entity entity) const
    {
        return std::get<Pool<std::remove_const_t<T>>*>(pools_)->Get(entity);
    }

    // The matching entities, collected; for callers that need a count or a stable list.
    std::vector<Entity> entities() const
    {
        std::vector<Entity> result;
        each([&result](Entity entity, Ts&...) { result.push_back(entity); });
        return result;
    }

  private:
    static const PoolBase* Smaller(const PoolBase* current, const PoolBase* candidate)
    {
        if (!current) return candidate;
        return candidate->Size() < current->Size() ? candidate : current;
    }

    bool ContainsAll(Entity entity) const
    {
        return (std::get<Pool<std::remove_const_t<Ts>>*>(pools_)->Contains(entity) && ...);
    }

    std::tuple<Pool<std::remove_const_t<Ts>>*...> pools_;
    const PoolBase* lead_ = nullptr;
};

//------------------------------------------------------------------------------------------------------------------
// Registry
//------------------------------------------------------------------------------------------------------------------

class Registry
{
  public:
    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    Entity create()
    {
        if (!free_.empty())
        {
            const std::uint32_t index = free_.back();
            free_.pop_back();
            entities_[index] = MakeEntity(index, ToVersion(entities_[index]));
            return entities_[index];
        }
        const auto index = static_cast<std::uint32_t>(entities_.size());
        assert(index < kIndexMask && "too many entities");
        entities_.push_back(MakeEntity(index, 0));
        return entities_.back();
    }

    // Removes every component, then retires the handle: the index is reused later with a newer version.
    void destroy(Entity entity)
    {
        if (!valid(entity)) return;
        for (const auto& pool : pools_)
            if (pool) pool->Remove(entity);
        const std::uint32_t index = ToIndex(entity);
        entities_[index] = MakeEntity(kIndexMask, (ToVersion(entity) + 1) & kVersionMask);
        free_.push_back(index);
    }

    bool valid(Entity entity) const
    {
        const std::uint32_t index = ToIndex(entity);
        return entity != null && index < entities_.size() && entities_[index] == entity;
    }

    // Destroys every entity; all handles given out so far become invalid.
    void clear()
    {
        for (const auto& pool : pools_)
            if (pool) pool->Clear();
        for (std::uint32_t index = 0; index < entities_.size(); ++index)
        {
            if (ToIndex(entities_[index]) != index) continue;
            entities_[index] = MakeEntity(kIndexMask, (ToVersion(entities_[index]) + 1) & kVersionMask);
            free_.push_back(index);
        }
    }

    std::size_t alive() const { return entities_.size() - free_.size(); }

    template <typename T, typename... Args>
    T& emplace(Entity entity, Args&&... args)
    {
        assert(valid(entity) && "emplace on an invalid entity");
        return PoolFor<T>().Emplace(entity, std::forward<Args>(args)...);
    }

    template <typename... Ts>
    void remove(Entity entity)
    {
        (PoolFor<Ts>().Remove(entity), ...);
    }

    template <typename T>
    T& get(Entity entity)
    {
        return PoolFor<T>().Get(entity);
    }

    template <typename T>
    const T& get(Entity entity) const
    {
        const auto* pool = FindPool<T>();
        assert(pool && "the entity lacks this component");
        return const_cast<Pool<T>*>(pool)->Get(entity);
    }

    template <typename T>
    T* try_get(Entity entity)
    {
        auto* pool = FindPool<T>();
        return pool ? pool->TryGet(entity) : nullptr;
    }

    template <typename T>
    const T* try_get(Entity entity) const
    {
        const auto* pool = FindPool<T>();
        return pool ? const_cast<Pool<T>*>(pool)->TryGet(entity) : nullptr;
    }

    template <typename... Ts>
    bool all_of(Entity entity) const
    {
        return (Has<Ts>(entity) && ...);
    }

    template <typename... Ts>
    bool any_of(Entity entity) const
    {
        return (Has<Ts>(entity) || ...);
    }

    template <typename... Ts>
    View<Ts...> view()
    {
        return View<Ts...>(&PoolFor<std::remove_const_t<Ts>>()...);
    }

  private:
    template <typename T>
    bool Has(Entity entity) const
    {
        const auto* pool = FindPool<T>();
        return pool && pool->Contains(entity);
    }

    template <typename T>
    Pool<T>* FindPool() const
    {
        const std::size_t index = detail::TypeIndex<T>();
        return index < pools_.size() ? static_cast<Pool<T>*>(pools_[index].get()) : nullptr;
    }

    template <typename T>
    Pool<T>& PoolFor()
    {
        static_assert(!std::is_const_v<T>);
        const std::size_t index = detail::TypeIndex<T>();
        if (index >= pools_.size()) pools_.resize(index + 1);
        if (!pools_[index]) pools_[index] = std::make_unique<Pool<T>>();
        return static_cast<Pool<T>&>(*pools_[index]);
    }

    std::vector<Entity> entities_;       // per index: its current handle, or index kIndexMask when free
    std::vector<std::uint32_t> free_;    // indices ready for reuse
    std::vector<std::unique_ptr<PoolBase>> pools_;  // by component type index
};

}  // namespace ecs
