// A visitor made of lambdas, one per alternative of a variant.
#pragma once

namespace plonte {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Older compilers cannot deduce an aggregate's template arguments.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace plonte
