// A visitor made of lambdas, one per alternative of a variant, and the arm
// that makes a missing one a compile error.
#pragma once

namespace plonte {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Older compilers cannot deduce an aggregate's template arguments.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

template <class>
constexpr bool kHasNoArm = false;

// The last arm of a visitor whose other arms each take exactly one
// alternative's type. It takes whatever has no arm of its own, and a call to
// it does not compile: an alternative without an arm is a compile error, even
// where an arm of a base class or a conversion would take it.
template <class Result>
struct NoOtherArm {
    template <class Other>
    Result operator()(const Other&) const {
        static_assert(kHasNoArm<Other>, "every alternative has an arm of its own");
        return Result{};
    }
};

}  // namespace plonte
