#pragma once
// Conversion of an untyped emit argument (std::any) to the type an event takes. None converts to
// the type's default; a value of another type throws EventTypeError. Numbers convert between
// integer and floating types when the value fits exactly, as they arrive from scripts.
#include "engine/core/AnyNumber.h"
#include "host/messaging/EventErrors.h"
#include "host/messaging/TypeNames.h"

#include <any>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace tilehost::host {

namespace detail {
[[noreturn]] void ThrowArgumentType(int position, const std::type_info& got, const std::string& expected);
} // namespace detail

template <class T, class Enable = void> struct ArgumentCast {
    static T From(const std::any& value, int position)
    {
        if (!value.has_value()) return T{};
        if (const T* v = std::any_cast<T>(&value)) return *v;
        detail::ThrowArgumentType(position, value.type(), TypeNameOf<T>());
    }
};

template <class T>
struct ArgumentCast<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static T From(const std::any& value, int position)
    {
        if (!value.has_value()) return T{};
        if (const T* v = std::any_cast<T>(&value)) return *v;
        if (auto number = engine::NumberOf(value)) {
            if constexpr (std::is_integral_v<T>) {
                if (std::trunc(*number) == *number &&
                    *number >= static_cast<long double>(std::numeric_limits<T>::min()) &&
                    *number <= static_cast<long double>(std::numeric_limits<T>::max()))
                    return static_cast<T>(*number);
            } else {
                return static_cast<T>(*number);
            }
        }
        detail::ThrowArgumentType(position, value.type(), TypeNameOf<T>());
    }
};

template <> struct ArgumentCast<std::string> {
    static std::string From(const std::any& value, int position)
    {
        if (!value.has_value()) return {};
        if (const auto* s = std::any_cast<std::string>(&value)) return *s;
        if (const auto* s = std::any_cast<std::string_view>(&value)) return std::string(*s);
        if (const auto* s = std::any_cast<const char*>(&value)) return *s ? std::string(*s) : std::string();
        detail::ThrowArgumentType(position, value.type(), "string");
    }
};

} // namespace tilehost::host
