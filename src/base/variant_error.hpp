// The shape of an error that is one of several cases: built from any case,
// asked which case it holds. `Cases` declares the case structs and `Variant`,
// so that the error's own name still qualifies them (TargetError::NotAFile).
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace plonte {

template <class Cases>
struct VariantError : Cases {
    typename Cases::Variant value;

    template <class V>
    requires std::is_constructible_v<typename Cases::Variant, V&&> VariantError(V&& v)
        : value(std::forward<V>(v)) {}

    template <class V>
    bool is() const {
        return std::holds_alternative<V>(value);
    }

    // Usable where every case has its own ==.
    bool operator==(const VariantError& other) const { return value == other.value; }
};

}  // namespace plonte
