// A table whose rows need their own state runs each row as a case of its own: a fresh
// fixture per row, named after the row, so that each passes or fails on its own.
//
//     struct Edge { const char* name; int rounds; };
//     using EdgeRounds = RowsOf<RotateTest, Edge>;
//     TEST_P(EdgeRounds, KeepTheContent) { const Edge& row = GetParam(); ... }
//     INSTANTIATE_TEST_SUITE_P(Rotate, EdgeRounds, ::testing::Values(Edge{"zero", 0}, ...), RowName());
#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <string>

template <class Fixture, class Row>
class RowsOf : public Fixture, public ::testing::WithParamInterface<Row> {};

// A row's description as a test name: letters and digits kept, every other run of
// bytes one underscore ("a FIFO, forward" gives "a_FIFO_forward").
std::string caseName(const std::string& description);

// Each case is named after its row's `name`.
struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        return caseName(info.param.name);
    }
};

// A row is shown by its name where a case is listed or fails, not as raw bytes.
template <class Row>
    requires requires(const Row& row) { std::string(row.name); }
void PrintTo(const Row& row, std::ostream* out)
{
    *out << '"' << row.name << '"';
}
