#pragma once

#include <exception>
#include <string>

#include "common/json.hpp"

namespace brivo {

// One answer to the page, {"ok":VALUE} or {"err":VALUE}: every host and tool builds its
// answers here, so that none can send a malformed one.
struct Answer {
    bool ok = false;
    std::string json;  // the value, as compact JSON text

    static Answer success(const Json& value) { return encode(true, value); }
    static Answer failure(const Json& value) { return encode(false, value); }

    std::string envelope() const { return (ok ? "{\"ok\":" : "{\"err\":") + json + "}"; }

private:
    static Answer encode(bool ok, const Json& value) {
        try {
            return Answer{ok, value.dump()};
        } catch (const std::exception& error) {
            // A value that cannot be written as JSON (text that is not UTF-8) becomes a
            // failure carrying the converter's complaint, so the caller still gets an answer.
            return Answer{false, dump_replacing_invalid_utf8(Json(error.what()))};
        }
    }
};

}  // namespace brivo
