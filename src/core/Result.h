/*
 * Returns success or failure as one object: a plain value converts to a success, fail() builds the
 * failing form, and callers test hasValue() before reading either side.
 */
#pragma once

#include <cassert>
#include <utility>
#include <variant>

// A value or a typed failure, for operations whose failures are part of their contract.
// Failures never travel as exceptions across the event loop.
template<typename E> struct Failure { E error; };

// Decaying the type lets a named or const error be passed: the failure then owns a copy, not a
// reference.
template<typename E> Failure<std::decay_t<E>> fail(E&& error) {
    return {std::forward<E>(error)};
}

template<typename T, typename E> class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value)) {}
    // The separate Failure type and the variant index keep both constructors distinct even when T
    // and E are the same type.
    Result(Failure<E> failure)
        : m_state(std::in_place_index<1>, std::move(failure.error)) {}

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    const T& value() const& {
        // With asserts disabled, std::get still throws std::bad_variant_access on the wrong side.
        assert(hasValue());
        return std::get<0>(m_state);
    }
    T& value() & {
        assert(hasValue());
        return std::get<0>(m_state);
    }
    T&& value() && {
        assert(hasValue());
        return std::get<0>(std::move(m_state));
    }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const E& error() const {
        assert(!hasValue());
        return std::get<1>(m_state);
    }

    friend bool operator==(const Result&, const Result&) = default;

private:
    std::variant<T, E> m_state;
};

// Success carries no value here, so a flag marks failure and E must be default-constructible.
template<typename E> class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(Failure<E> failure)
        : m_error(std::move(failure.error))
        , m_failed(true) {}

    bool hasValue() const { return !m_failed; }
    explicit operator bool() const { return hasValue(); }
    const E& error() const {
        assert(m_failed);
        return m_error;
    }

    friend bool operator==(const Result& a, const Result& b) {
        // Errors are compared only when both sides failed.
        return a.m_failed == b.m_failed && (!a.m_failed || a.m_error == b.m_error);
    }

private:
    E m_error{};
    bool m_failed = false;
};
