#pragma once
// How a stock record's figures are written in the interface: prices and quantities grouped by
// three with spaces and followed by their unit, dates as month/year, and the address of the
// dealer's page of a car.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace CarFigures {

// The text read as a whole number; 0 when it is not one.
int64_t WholeNumber(std::string_view text);
// "{0:### ### ### Kč}" and the like, for a stock text read as a whole number.
std::string Price(int64_t value);
std::string Kilometres(std::string_view text);
std::string EngineVolume(std::string_view text);
std::string EnginePower(std::string_view text);
// The date in service as "MM/yyyy"; empty when the text is not a date.
std::string InService(std::string_view text);
// The text in lower case (Czech letters included).
std::string Lower(std::string_view text);
// site + "redirect/" + the car id as one path segment + "/"; nothing for an empty id or a site
// that is not an http or https address.
std::optional<std::string> ProfileAddress(std::string_view site, std::string_view carId);

}  // namespace CarFigures
