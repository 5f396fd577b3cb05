#pragma once
// The arithmetic backends a test runs on, and their names in messages and in the names of
// parameterized tests.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "arith/Unit.h"

namespace rootfind::arith {

inline std::ostream& operator<<(std::ostream& out, Backend backend) {
    return out << (backend == Backend::Coprocessor ? "Coprocessor" : "Software");
}

}  // namespace rootfind::arith

namespace rootfind::test {

// The software model always; the coprocessor where this build and machine have one.
inline std::vector<arith::Backend> availableBackends() {
    if (arith::Unit::coprocessorAvailable()) return {arith::Backend::Software, arith::Backend::Coprocessor};
    return {arith::Backend::Software};
}

inline std::string backendName(arith::Backend backend) {
    return backend == arith::Backend::Coprocessor ? "Coprocessor" : "Software";
}

// A parameterized test that runs once per backend, on a unit of its own.
class OnEachBackend : public ::testing::TestWithParam<arith::Backend> {
protected:
    arith::Unit unit{GetParam()};
};

// For INSTANTIATE_TEST_SUITE_P: ".../Software", ".../Coprocessor".
inline std::string backendTestName(const ::testing::TestParamInfo<arith::Backend>& info) {
    return backendName(info.param);
}

}  // namespace rootfind::test
