#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "exchange/step/part21/parser.h"

namespace vorel::exchange::step::part21::testing {

// A complete exchange whose DATA section holds `data`, starting on line 5.
inline std::string file_with(std::string_view data) {
    return "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n" + std::string(data) + "\nENDSEC;\nEND-ISO-10303-21;\n";
}

// The exchange parsed from `text`, failing the test on a syntax error.
inline StepExchange parsed(std::string_view text) {
    auto exchange = parse_exchange(text);
    if (!exchange) {
        ADD_FAILURE() << exchange.error().display();
        return *parse_exchange("ISO-10303-21;HEADER;ENDSEC;DATA;ENDSEC;END-ISO-10303-21;");
    }
    return std::move(*exchange);
}

// The first parameter of the one instance of `#1=A(<value>);`.
inline Value first_param(std::string_view value) {
    const StepExchange exchange = parsed(file_with("#1=A(" + std::string(value) + ");"));
    if (exchange.instances().empty() || exchange.instances()[0].instance.records[0].params.empty()) {
        ADD_FAILURE() << "no parameter in " << value;
        return Value::null();
    }
    return exchange.instances()[0].instance.records[0].params[0];
}

// True when two exchanges hold equal header records and equal instances
// (names and bodies) in the same order; source lines are not compared.
inline bool same_content(const StepExchange& a, const StepExchange& b) {
    if (!std::ranges::equal(a.header(), b.header())) return false;
    return std::ranges::equal(a.instances(), b.instances(), [](const ParsedInstance& x, const ParsedInstance& y) {
        return x.id == y.id && x.instance == y.instance;
    });
}

}  // namespace vorel::exchange::step::part21::testing
