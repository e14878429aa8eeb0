#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "exchange/step/part21/entity_id.h"

namespace vorel::exchange::step::part21 {

struct Record;

// One Part 21 parameter. The alternatives are held in the order of `Kind`,
// which is also the tag order of the export dedup keys. A typed parameter
// keeps its record behind an owning pointer so that a value stays small;
// copies are deep.
class Value {
public:
    enum class Kind : std::uint8_t { Integer, Real, Text, Enum, Ref, Null, Derived, List, Typed };

    // An enumeration name without the dots, case as written.
    struct Enum {
        std::string name;
        friend bool operator==(const Enum&, const Enum&) = default;
    };
    // `$`, an unset attribute.
    struct Null {
        friend constexpr bool operator==(Null, Null) = default;
    };
    // `*`, a derived attribute.
    struct Derived {
        friend constexpr bool operator==(Derived, Derived) = default;
    };
    using List = std::vector<Value>;
    // A keyword with its parameter list, owned.
    class Typed {
    public:
        explicit Typed(Record record);
        Typed(const Typed& other);
        Typed(Typed&&) noexcept = default;
        Typed& operator=(const Typed& other);
        Typed& operator=(Typed&&) noexcept = default;
        ~Typed();

        [[nodiscard]] const Record& record() const { return *record_; }

    private:
        std::unique_ptr<Record> record_;
    };

    using Variant = std::variant<std::int64_t, double, std::string, Enum, EntityId, Null, Derived, List, Typed>;

    Variant value;

    [[nodiscard]] static Value integer(std::int64_t v) { return Value{Variant{std::in_place_index<0>, v}}; }
    [[nodiscard]] static Value real(double v) { return Value{Variant{std::in_place_index<1>, v}}; }
    [[nodiscard]] static Value text(std::string v) { return Value{Variant{std::in_place_index<2>, std::move(v)}}; }
    [[nodiscard]] static Value enumeration(std::string name) { return Value{Enum{std::move(name)}}; }
    [[nodiscard]] static Value ref(EntityId id) { return Value{id}; }
    [[nodiscard]] static Value null() { return Value{Null{}}; }
    [[nodiscard]] static Value derived() { return Value{Derived{}}; }
    [[nodiscard]] static Value list(List values) { return Value{std::move(values)}; }
    [[nodiscard]] static Value typed(Record record);

    [[nodiscard]] Kind kind() const { return static_cast<Kind>(value.index()); }

    // Each accessor answers the payload, or null for another kind.
    [[nodiscard]] const std::int64_t* as_integer() const { return std::get_if<0>(&value); }
    [[nodiscard]] const double* as_real() const { return std::get_if<1>(&value); }
    [[nodiscard]] const std::string* as_text() const { return std::get_if<2>(&value); }
    [[nodiscard]] const Enum* as_enum() const { return std::get_if<3>(&value); }
    [[nodiscard]] const EntityId* as_ref() const { return std::get_if<4>(&value); }
    [[nodiscard]] const List* as_list() const { return std::get_if<7>(&value); }
    [[nodiscard]] const Record* as_typed() const;

    // Structural equality; reals compare by bit pattern, so 0.0 differs
    // from -0.0 and a NaN equals the same NaN.
    friend bool operator==(const Value& a, const Value& b);
};

// One entity record: a keyword exactly as written (with a leading `!` of a
// user-defined keyword) and its parameters.
struct Record {
    std::string keyword;
    std::vector<Value> params;

    // True when `name` equals the keyword under ASCII case folding: same
    // byte length, letters A-Z matched with a-z, every other byte exact.
    [[nodiscard]] bool is(std::string_view name) const;

    friend bool operator==(const Record&, const Record&) = default;
};

// True when `a` and `b` are equal under ASCII case folding.
[[nodiscard]] bool equal_ascii_folded(std::string_view a, std::string_view b);

}  // namespace vorel::exchange::step::part21
