#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "exchange/step/part21/entity_id.h"
#include "exchange/step/schema/origin.h"
#include "geometry/dim3/frame_error.h"

namespace vorel::exchange::step::schema {

// Why an entity could not be read out of an exchange. Every variant names
// the instance it concerns.
struct SchemaError {
    // An attribute names an instance the exchange does not hold.
    struct UndefinedReference {
        Origin origin;
        part21::EntityId reference;
        friend bool operator==(const UndefinedReference&, const UndefinedReference&) = default;
    };
    // The instance holds no record of the wanted keyword.
    struct WrongEntity {
        Origin origin;
        std::string expected;
        std::string found;
        friend bool operator==(const WrongEntity&, const WrongEntity&) = default;
    };
    // An instance that must be simple has several records.
    struct ComplexInstance {
        Origin origin;
        std::size_t records = 0;
        friend bool operator==(const ComplexInstance&, const ComplexInstance&) = default;
    };
    // Attribute `index` (0-based) of a record is not what `expected` says;
    // `expected` is one of the texts of `expectation`.
    struct BadAttribute {
        Origin origin;
        std::string keyword;
        std::size_t index = 0;
        std::string_view expected;
        friend bool operator==(const BadAttribute&, const BadAttribute&) = default;
    };
    // A placement's directions do not make a frame.
    struct Frame {
        Origin origin;
        geometry::dim3::FrameError error;
        friend bool operator==(const Frame&, const Frame&) = default;
    };
    // Any other content error, with the reader's sentence.
    struct Invalid {
        Origin origin;
        std::string detail;
        friend bool operator==(const Invalid&, const Invalid&) = default;
    };

    std::variant<UndefinedReference, WrongEntity, ComplexInstance, BadAttribute, Frame, Invalid> value;

    // "#12 on line 40 refers to #99, which is not defined" and the like.
    [[nodiscard]] std::string display() const;

    friend bool operator==(const SchemaError&, const SchemaError&) = default;
};

// The expectation texts of `SchemaError::BadAttribute`, the whole
// vocabulary of the schema readers.
namespace expectation {
inline constexpr std::string_view name = "a name";
inline constexpr std::string_view string = "a string";
inline constexpr std::string_view reference = "a reference";
inline constexpr std::string_view reference_or_null = "a reference or $";
inline constexpr std::string_view real = "a real";
inline constexpr std::string_view integer = "an integer";
inline constexpr std::string_view enumeration = "an enumeration";
inline constexpr std::string_view enumeration_or_null = "an enumeration or $";
inline constexpr std::string_view boolean = ".T. or .F.";
inline constexpr std::string_view logical = ".T., .F. or .U.";
inline constexpr std::string_view derived = "a derived attribute";
inline constexpr std::string_view measure = "a measure";
inline constexpr std::string_view measure_number = "a measure carrying a number";
inline constexpr std::string_view list = "a list";
inline constexpr std::string_view reference_list = "a list of references";
inline constexpr std::string_view integer_list = "a list of integers";
inline constexpr std::string_view real_list = "a list of reals";
inline constexpr std::string_view list_length = "a list of the expected length";
}  // namespace expectation

}  // namespace vorel::exchange::step::schema
