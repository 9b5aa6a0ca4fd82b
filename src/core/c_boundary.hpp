// c_boundary(fallback, fn): runs fn at a C entry point; a C++ exception
// (std::bad_alloc above all) is reported and turned into the fallback result,
// so nothing ever unwinds into C callers.
#pragma once
#include "core/internal.hpp"

#include <cstdio>
#include <exception>
#include <new>

namespace zelt {

void report_exception(const char *func, const char *what) noexcept;

template <typename R, typename F>
R c_boundary_impl(const char *func, R fallback, F &&fn) noexcept
{
	try {
		return fn();
	} catch (const std::exception &e) {
		report_exception(func, e.what());
	} catch (...) {
		report_exception(func, "unknown exception");
	}
	return fallback;
}

} // namespace zelt

#define c_boundary(fallback, ...) ::zelt::c_boundary_impl(__func__, (fallback), __VA_ARGS__)
