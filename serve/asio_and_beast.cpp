// Boost.Asio's and Boost.Beast's own functions, compiled once here rather
// than in every file of the host that includes them (the host builds with
// BOOST_ASIO_SEPARATE_COMPILATION and BOOST_BEAST_SEPARATE_COMPILATION).
#include <boost/asio/impl/src.hpp>
#include <boost/beast/src.hpp>
