#pragma once
// Component classes by name, for scene files, Instantiate and scripts. A class has a plain name
// and an optional namespace ("Game.AudioManager"); "application" classes are the game's own
// and win name resolution over engine classes.
//
//     registry.Register<AudioManager>("Game.AudioManager").Application().DisallowMultiple()
//         .Requires("AudioSource").Field("volume", &AudioManager::volume);
#include "engine/scene/FieldTable.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace tilehost::engine {

class Component;

struct ComponentClassOptions {
    bool application = false;            // one of the application's own classes
    bool disallowMultiple = false;       // at most one per object
    std::vector<std::string> companions; // required classes, added first when missing
};

struct ComponentClass {
    std::string name;      // plain
    std::string nameSpace; // empty for none
    std::string fullName;  // "nameSpace.name", or the plain name
    std::type_index type = typeid(void);
    ComponentClassOptions options;
    std::function<std::unique_ptr<Component>()> create;
    FieldTable fields;
};

class ComponentRegistry {
  public:
    // Chainable registration of one class's scene fields.
    template <class T> class Builder {
      public:
        Builder(const ComponentRegistry& registry, ComponentClass& c) : m_registry(registry), m_class(c) {}
        template <class C, class M> Builder& Field(std::string name, M C::*member)
        {
            m_class.fields.Add(std::move(name), member);
            return *this;
        }
        template <class C, class M> Builder& Field(std::string name, M (C::*get)() const, void (C::*set)(M))
        {
            m_class.fields.Add(std::move(name), get, set);
            return *this;
        }
        template <class C, class M>
        Builder& Field(std::string name, const M& (C::*get)() const, void (C::*set)(M))
        {
            m_class.fields.Add(std::move(name), get, set);
            return *this;
        }
        // A field files may give but clones leave out, because another field carries its value.
        template <class C, class M>
        Builder& FileOnlyField(std::string name, M (C::*get)() const, void (C::*set)(M))
        {
            FieldTable one;
            one.Add(std::move(name), get, set);
            FieldInfo field = one.All().front();
            field.write = nullptr;
            m_class.fields.Add(std::move(field));
            return *this;
        }
        // Takes over the fields registered for a base class (call it before Field).
        template <class Base> Builder& Inherit()
        {
            static_assert(std::is_base_of_v<Base, T>);
            const ComponentClass* base = m_registry.Find(typeid(Base));
            if (base == nullptr)
                throw Error("class " + m_class.fullName + " inherits from an unregistered class");
            for (const auto& field : base->fields.All())
                m_class.fields.Add(field);
            return *this;
        }
        // One of the application's own classes: found first by name.
        Builder& Application()
        {
            m_class.options.application = true;
            return *this;
        }
        // At most one per object.
        Builder& DisallowMultiple()
        {
            m_class.options.disallowMultiple = true;
            return *this;
        }
        // A class that is added first when the object lacks it.
        Builder& Requires(std::string className)
        {
            m_class.options.companions.push_back(std::move(className));
            return *this;
        }
        ComponentClass& Class() { return m_class; }

      private:
        const ComponentRegistry& m_registry;
        ComponentClass& m_class;
    };

    ComponentRegistry(); // knows Transform and RectTransform

    // fullName: "Name" or "Namespace.Name". Registering a name or a type twice is an error.
    template <class T> Builder<T> Register(std::string fullName)
    {
        static_assert(std::is_base_of_v<Component, T>);
        std::function<std::unique_ptr<Component>()> create;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            create = [] { return std::unique_ptr<Component>(new T()); };
        return Builder<T>(*this, Add(std::move(fullName), typeid(T), std::move(create)));
    }

    // Application classes by full name, then every class by full name, then by plain name.
    // nullptr when nothing matches. Answers found are remembered by name until a registration.
    const ComponentClass* Resolve(std::string_view name) const;
    const ComponentClass* Find(std::type_index type) const;
    // The same, remembered by the type's address (comparing type_indexes reads their names).
    const ComponentClass* Find(const std::type_info& type) const;
    const ComponentClass& Require(std::string_view name) const; // Resolve or a tilehost::Error
    const std::vector<std::unique_ptr<ComponentClass>>& All() const { return m_classes; }
    // The two classes every registry has, known without a lookup (every add checks for them).
    const ComponentClass& TransformClass() const { return *m_transform; }
    const ComponentClass& RectTransformClass() const { return *m_rectTransform; }

  private:
    // Heterogeneous lookup, so that asking with a string_view makes no string.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const noexcept
        {
            return std::hash<std::string_view>{}(name);
        }
    };
    const ComponentClass* Search(std::string_view name) const;
    ComponentClass& Add(std::string fullName, std::type_index type,
                        std::function<std::unique_ptr<Component>()> create);

    std::vector<std::unique_ptr<ComponentClass>> m_classes; // registration order
    const ComponentClass* m_transform = nullptr;
    const ComponentClass* m_rectTransform = nullptr;
    mutable std::unordered_map<const std::type_info*, const ComponentClass*> m_byTypeInfo; // Find's answers
    mutable std::unordered_map<std::string, const ComponentClass*, NameHash, std::equal_to<>>
        m_byName; // Resolve's
};

} // namespace tilehost::engine
