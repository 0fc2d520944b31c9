// registry.h: the entity registry. Entities are 32-bit handles (20 index bits, 12 version bits); each component
// type lives in its own sparse set with paged storage, so adding components never moves existing ones.
// Views walk the smallest of their pools and test the others; `const` component types give read-only access.
//
// Sections: handles; storage (one sparse set per component type); views; the registry.
#pragma once

#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ecs
{

//------------------------------------------------------------------------------------------------------------------
// Handles
//------------------------------------------------------------------------------------------------------------------

enum class Entity : std::uint32_t
{
};

inline constexpr std::uint32_t kIndexBits = 20;
inline constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1u;
// Versions run from 0 to kMaxVersion and then wrap; the one above is kept for null, so no live handle equals it.
inline constexpr std::uint32_t kMaxVersion = (1u << (32 - kIndexBits)) - 2u;

// The null handle: never valid, never returned by create.
inline constexpr Entity null{0xFFFFFFFFu};

constexpr std::uint32_t ToIndex(Entity entity)
{
    return static_cast<std::uint32_t>(entity) & kIndexMask;
}
constexpr std::uint32_t ToVersion(Entity entity)
{
    return static_cast<std::uint32_t>(entity) >> kIndexBits;
}
constexpr Entity MakeEntity(std::uint32_t index, std::uint32_t version)
{
    return Entity{(version << kIndexBits) | (index & kIndexMask)};
}
constexpr std::uint32_t NextVersion(std::uint32_t version)
{
    return version >= kMaxVersion ? 0u : version + 1u;
}

//------------------------------------------------------------------------------------------------------------------
// Storage: one sparse set per component type
//------------------------------------------------------------------------------------------------------------------

// The type-erased half of a pool: the packed entity list and the sparse map from entity index to packed slot.
// A sparse entry holds the slot in its low 20 bits and the entity's version plus one above them, so 0 means
// absent and one load and one compare tell whether this exact handle (not a stale one) has the component.
class PoolBase
{
  public:
    PoolBase() = default;
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;
    virtual ~PoolBase() = default;

    // Removes the entity's component; an entity without one is ignored.
    virtual void Remove(Entity entity) = 0;
    virtual void Clear() = 0;

    [[gnu::always_inline]] bool Contains(Entity entity) const
    {
        std::uint32_t slot = 0;
        return Find(entity, slot);
    }

    // Writes the entity's packed slot and returns true when it has the component.
    [[gnu::always_inline]] bool Find(Entity entity, std::uint32_t& slot) const
    {
        const std::uint32_t index = ToIndex(entity);
        const std::uint32_t entry = sparse_[index / kSparsePage][index % kSparsePage];
        slot = entry & kIndexMask;
        return (entry >> kIndexBits) == ToVersion(entity) + 1u;
    }

    // Find for a caller that expects the entity at `hint`: pools filled in the same order keep their entities at
    // the same slots, and then one sequential load answers without touching the sparse pages.
    [[gnu::always_inline]] bool FindNear(Entity entity, std::uint32_t hint, std::uint32_t& slot) const
    {
        if (HoldsAt(entity, hint))
        {
            slot = hint;
            return true;
        }
        return Find(entity, slot);
    }

    std::size_t Size() const
    {
        return dense_.size();
    }

    [[gnu::always_inline]] bool HoldsAt(Entity entity, std::size_t slot) const
    {
        return slot < dense_.size() && dense_[slot] == entity;
    }

    // The packed slot of an entity known to have the component.
    [[gnu::always_inline]] std::uint32_t SlotOf(Entity entity) const
    {
        const std::uint32_t index = ToIndex(entity);
        return sparse_[index / kSparsePage][index % kSparsePage] & kIndexMask;
    }
    Entity EntityAt(std::size_t slot) const
    {
        return dense_[slot];
    }

  protected:
    static constexpr std::size_t kSparsePage = 4096;
    static constexpr std::size_t kSparsePages = (std::size_t{kIndexMask} + 1) / kSparsePage; // covers every index

    // Every page nobody has written to is this one page of zeros (all absent), so a lookup is two loads with no
    // bounds or null test; most lookups in a sparse pool are misses, and this keeps them short.
    static inline std::uint32_t sharedEmptyPage_[kSparsePage] = {};
    struct PageDeleter
    {
        void operator()(std::uint32_t* page) const
        {
            if (page != sharedEmptyPage_) delete[] page;
        }
    };
    using SparsePage = std::unique_ptr<std::uint32_t[], PageDeleter>;
    using SparsePages = std::array<SparsePage, kSparsePages>;

    static SparsePages EmptySparsePages()
    {
        SparsePages pages;
        for (SparsePage& page : pages) page.reset(sharedEmptyPage_);
        return pages;
    }

    static std::uint32_t EntryFor(Entity entity, std::size_t slot)
    {
        return ((ToVersion(entity) + 1u) << kIndexBits) | static_cast<std::uint32_t>(slot);
    }
    void Link(Entity entity, std::size_t slot)
    {
        SparseEntry(entity) = EntryFor(entity, slot);
    }
    void Unlink(Entity entity)
    {
        SparseEntry(entity) = 0;
    }

    std::uint32_t& SparseEntry(Entity entity)
    {
        const std::uint32_t index = ToIndex(entity);
        SparsePage& page = sparse_[index / kSparsePage];
        if (page.get() == sharedEmptyPage_) page.reset(new std::uint32_t[kSparsePage]()); // zeroed: all absent
        return page[index % kSparsePage];
    }

    std::vector<Entity> dense_;               // packed entities, parallel to the components
    SparsePages sparse_ = EmptySparsePages(); // a page of its own on first write
};

template <typename T> class Pool final : public PoolBase
{
    static_assert(!std::is_const_v<T> && !std::is_reference_v<T>, "pools hold plain component types");

  public:
    Pool() = default;
    ~Pool() override
    {
        Clear();
    }

    template <typename... Args> T& Emplace(Entity entity, Args&&... args)
    {
        std::uint32_t existing = 0;
        if (Find(entity, existing))
        {
            assert(false && "the entity already has this component");
            return *Address(existing) = T{std::forward<Args>(args)...};
        }
        const std::size_t slot = dense_.size();
        // Every allocation comes first, so a throwing constructor is the only step left to undo.
        if (slot / kPage >= pages_.size()) pages_.push_back(std::make_unique<Storage[]>(kPage));
        std::uint32_t& entry = SparseEntry(entity);
        dense_.push_back(entity);
        T* component = nullptr;
        try
        {
            component = new (Address(slot)) T{std::forward<Args>(args)...};
        }
        catch (...)
        {
            dense_.pop_back();
            throw;
        }
        entry = EntryFor(entity, slot);
        return *component;
    }

    // Swap-and-pop: the last component moves into the freed slot.
    void Remove(Entity entity) override
    {
        std::uint32_t slot = 0;
        if (!Find(entity, slot)) return;
        const std::size_t last = dense_.size() - 1;
        if (slot != last)
        {
            *Address(slot) = std::move(*Address(last));
            dense_[slot] = dense_[last];
            Link(dense_[slot], slot);
        }
        Address(last)->~T();
        Unlink(entity);
        dense_.pop_back();
    }

    void Clear() override
    {
        for (std::size_t slot = 0; slot < dense_.size(); ++slot)
        {
            Address(slot)->~T();
            Unlink(dense_[slot]);
        }
        dense_.clear();
    }

    [[gnu::always_inline]] T& At(std::size_t slot)
    {
        return *Address(slot);
    }

    // The entity must have the component: the lookup then needs no bounds or presence test, and the fewer
    // instructions a random lookup takes, the more of them the processor keeps in flight at once.
    [[gnu::always_inline]] T& Get(Entity entity)
    {
        assert(Contains(entity) && "the entity lacks this component");
        return *Address(SlotOf(entity));
    }

    [[gnu::always_inline]] T* TryGet(Entity entity)
    {
        std::uint32_t slot = 0;
        return Find(entity, slot) ? Address(slot) : nullptr;
    }

  private:
    static constexpr std::size_t kPage = 1024;
    struct Storage
    {
        alignas(T) unsigned char bytes[sizeof(T)];
    };

    [[gnu::always_inline]] T* Address(std::size_t slot)
    {
        return std::launder(reinterpret_cast<T*>(pages_[slot / kPage][slot % kPage].bytes));
    }

    std::vector<std::unique_ptr<Storage[]>> pages_; // fixed pages: components never move while others are added
};

namespace detail
{
inline std::size_t NextTypeIndex()
{
    static std::atomic<std::size_t> counter{0};
    return counter.fetch_add(1);
}

// A small dense number per component type, shared by every registry. Declared const (its answer never changes once
// given), so a loop of get or try_get calls asks once before the loop instead of testing the static's guard, and
// reloading whatever its out-of-line initialiser might have changed, on every call.
template <typename T> [[gnu::const, gnu::noinline]] std::size_t TypeIndex()
{
    static const std::size_t index = NextTypeIndex();
    return index;
}
} // namespace detail

//------------------------------------------------------------------------------------------------------------------
// View: every entity that has all of Ts
//------------------------------------------------------------------------------------------------------------------

template <typename... Ts> class View
{
    static_assert(sizeof...(Ts) > 0, "a view needs at least one component type");
    static constexpr std::size_t kCount = sizeof...(Ts);
    using Slots = std::array<std::uint32_t, kCount>;

  public:
    explicit View(Pool<std::remove_const_t<Ts>>*... pools) : pools_{pools...}
    {
        const std::array<std::size_t, kCount> sizes{pools->Size()...};
        for (std::size_t i = 1; i < kCount; ++i)
            if (sizes[i] < sizes[lead_]) lead_ = i;
    }

    // Calls fn(entity, components...) or fn(components...) for each match. Walks the smallest pool from the back,
    // so removing the current entity's components, or adding components to any entity, inside fn is safe.
    template <typename Fn> void each(Fn&& fn) const
    {
        EachLedBy(fn, std::index_sequence_for<Ts...>{});
    }

    bool contains(Entity entity) const
    {
        Slots slots{};
        return FindAll(entity, slots, std::index_sequence_for<Ts...>{});
    }

    template <typename T> T& get(Entity entity) const
    {
        static_assert((std::is_same_v<std::remove_const_t<T>, std::remove_const_t<Ts>> || ...),
                      "the view does not hold this component type");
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
    // Chooses the leading pool at run time once, so the loop itself knows at compile time which pool it walks.
    template <typename Fn, std::size_t... Is> void EachLedBy(Fn& fn, std::index_sequence<Is...>) const
    {
        ((lead_ == Is ? WalkFrom<Is>(fn) : void()), ...);
    }

    // Trying the walked slot first in the other pools pays when they were filled in the lead's order, and costs a
    // wasted load per entity when they were not (a lead holding every tenth entity beside pools holding all of
    // them); the entity the walk starts from tells which case this is.
    template <std::size_t Lead, typename Fn> void WalkFrom(Fn& fn) const
    {
        if (SharesLeadOrder<Lead>(std::index_sequence_for<Ts...>{}))
            Walk<Lead, true>(fn, std::index_sequence_for<Ts...>{});
        else
            WalkUnordered<Lead>(fn);
    }

    // Out of line: inlined, this second copy of the loop counts against the caller's growth limit, and in a function
    // running several views GCC then stops inlining fn into their loops (measured: a game frame of six views).
    template <std::size_t Lead, typename Fn> [[gnu::noinline]] void WalkUnordered(Fn& fn) const
    {
        Walk<Lead, false>(fn, std::index_sequence_for<Ts...>{});
    }

    // Whether another pool holds the lead's last entity, where the walk starts, at the same slot.
    template <std::size_t Lead, std::size_t... Is> bool SharesLeadOrder(std::index_sequence<Is...>) const
    {
        const auto* lead = std::get<Lead>(pools_);
        if (lead->Size() == 0) return false;
        const std::size_t last = lead->Size() - 1;
        return ((Is != Lead && std::get<Is>(pools_)->HoldsAt(lead->EntityAt(last), last)) || ...);
    }

    template <std::size_t Lead, bool kTryWalkedSlot, typename Fn, std::size_t... Is>
    void Walk(Fn& fn, std::index_sequence<Is...>) const
    {
        const auto* lead = std::get<Lead>(pools_);
        for (std::size_t i = lead->Size(); i-- > 0;)
        {
            if (i >= lead->Size()) continue; // fn removed several components of this pool
            const Entity entity = lead->EntityAt(i);
            Slots slots;
            slots[Lead] = static_cast<std::uint32_t>(i);
            if (!((Is == Lead || (kTryWalkedSlot ? std::get<Is>(pools_)->FindNear(entity, slots[Lead], slots[Is])
                                                 : std::get<Is>(pools_)->Find(entity, slots[Is]))) &&
                  ...))
                continue;
            if constexpr (std::is_invocable_v<Fn&, Entity, Ts&...>)
                fn(entity, static_cast<Ts&>(std::get<Is>(pools_)->At(slots[Is]))...);
            else
                fn(static_cast<Ts&>(std::get<Is>(pools_)->At(slots[Is]))...);
        }
    }

    template <std::size_t... Is> bool FindAll(Entity entity, Slots& slots, std::index_sequence<Is...>) const
    {
        return (std::get<Is>(pools_)->Find(entity, slots[Is]) && ...);
    }

    std::tuple<Pool<std::remove_const_t<Ts>>*...> pools_;
    std::size_t lead_ = 0; // position of the smallest pool in Ts
};

//------------------------------------------------------------------------------------------------------------------
// Registry
//------------------------------------------------------------------------------------------------------------------

class Registry
{
  public:
    // The largest capacity is every index a handle can hold; a smaller one lets tests reach the limit quickly.
    static constexpr std::size_t kMaxCapacity = kIndexMask;

    Registry() = default;
    explicit Registry(std::size_t capacity) : capacity_(capacity < kMaxCapacity ? capacity : kMaxCapacity)
    {
    }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // A new entity without components. Throws std::length_error when `capacity()` entities are alive.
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
        if (index >= capacity_) throw std::length_error("Too many entities");
        entities_.push_back(MakeEntity(index, 0));
        return entities_.back();
    }

    // Removes every component, then retires the handle: the index is reused later with a newer version.
    void destroy(Entity entity)
    {
        if (!valid(entity)) return;
        for (const auto& pool : pools_)
            if (pool && pool->Contains(entity)) pool->Remove(entity);
        Retire(ToIndex(entity));
    }

    [[gnu::always_inline]] bool valid(Entity entity) const
    {
        const std::uint32_t index = ToIndex(entity);
        return index < entities_.size() && entities_[index] == entity && entity != null;
    }

    // Destroys every entity; all handles given out so far become invalid.
    void clear()
    {
        for (const auto& pool : pools_)
            if (pool) pool->Clear();
        for (std::uint32_t index = 0; index < entities_.size(); ++index)
            if (ToIndex(entities_[index]) == index) Retire(index);
    }

    std::size_t alive() const
    {
        return entities_.size() - free_.size();
    }

    std::size_t capacity() const
    {
        return capacity_;
    }

    // How many more entities create() can make.
    std::size_t room() const
    {
        return capacity_ - alive();
    }

    // Adds a component built from args (value-initialised without them). The entity must be valid and must not
    // have the component yet.
    template <typename T, typename... Args> T& emplace(Entity entity, Args&&... args)
    {
        assert(valid(entity) && "emplace on an invalid entity");
        return PoolFor<std::remove_const_t<T>>().Emplace(entity, std::forward<Args>(args)...);
    }

    // Removes the listed components the entity has; the others are ignored.
    template <typename... Ts> void remove(Entity entity)
    {
        (RemoveFrom<std::remove_const_t<Ts>>(entity), ...);
    }

    // The entity's component; it must have one (see try_get otherwise).
    template <typename T> [[gnu::always_inline]] T& get(Entity entity)
    {
        auto* pool = FindPool<std::remove_const_t<T>>();
        assert(pool && "the entity lacks this component");
        return pool->Get(entity);
    }

    template <typename T> const T& get(Entity entity) const
    {
        return const_cast<Registry*>(this)->get<T>(entity);
    }

    // The entity's component, or null when it has none.
    template <typename T> [[gnu::always_inline]] T* try_get(Entity entity)
    {
        auto* pool = FindPool<std::remove_const_t<T>>();
        return pool ? pool->TryGet(entity) : nullptr;
    }

    template <typename T> const T* try_get(Entity entity) const
    {
        return const_cast<Registry*>(this)->try_get<T>(entity);
    }

    template <typename... Ts> bool all_of(Entity entity) const
    {
        return (Has<std::remove_const_t<Ts>>(entity) && ...);
    }

    template <typename... Ts> bool any_of(Entity entity) const
    {
        return (Has<std::remove_const_t<Ts>>(entity) || ...);
    }

    template <typename... Ts> View<Ts...> view()
    {
        return View<Ts...>(&PoolFor<std::remove_const_t<Ts>>()...);
    }

    // A read-only view of a const registry. Asking may still make an empty pool for a type never stored, which
    // changes nothing any caller can see.
    template <typename... Ts>
        requires(std::is_const_v<Ts> && ...)
    View<Ts...> view() const
    {
        return const_cast<Registry*>(this)->view<Ts...>();
    }

  private:
    void Retire(std::uint32_t index)
    {
        entities_[index] = MakeEntity(kIndexMask, NextVersion(ToVersion(entities_[index])));
        free_.push_back(index);
    }

    template <typename T> void RemoveFrom(Entity entity)
    {
        if (auto* pool = FindPool<T>()) pool->Remove(entity);
    }

    template <typename T> [[gnu::always_inline]] bool Has(Entity entity) const
    {
        const auto* pool = FindPool<T>();
        return pool && pool->Contains(entity);
    }

    template <typename T> [[gnu::always_inline]] Pool<T>* FindPool() const
    {
        const std::size_t index = detail::TypeIndex<T>();
        return index < pools_.size() ? static_cast<Pool<T>*>(pools_[index].get()) : nullptr;
    }

    template <typename T> [[gnu::always_inline]] Pool<T>& PoolFor()
    {
        if (Pool<T>* pool = FindPool<T>()) return *pool;
        return CreatePool<T>();
    }

    template <typename T> Pool<T>& CreatePool()
    {
        const std::size_t index = detail::TypeIndex<T>();
        if (index >= pools_.size()) pools_.resize(index + 1);
        pools_[index] = std::make_unique<Pool<T>>();
        return static_cast<Pool<T>&>(*pools_[index]);
    }

    std::vector<Entity> entities_;                 // per index: its live handle, or index kIndexMask when free
    std::vector<std::uint32_t> free_;              // indices ready for reuse
    std::vector<std::unique_ptr<PoolBase>> pools_; // by component type index
    std::size_t capacity_ = kMaxCapacity;
};

} // namespace ecs
