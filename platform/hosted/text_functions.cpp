// The system's string formatting and copying, and MulDiv.
#include <cstring>

#include "base/mul_div.h"
#include "platform/hosted/hosted_system.h"

namespace {

// wsprintf never stores more than this, the terminating zero included.
constexpr size_t kFormatLimit = 1024;

// Collects the formatted text in the caller's buffer, whose size it is never told. Characters past
// the limit are dropped silently, so the caller must provide room for the whole result, up to 1024
// bytes with the zero.
class BoundedOutput {
 public:
  explicit BoundedOutput(char* buffer) : buffer_(buffer) {}
  void Put(char c) {
    // Stopping at 1023 characters keeps the last place free, so the zero that Finish writes lands
    // at index 1023 at the furthest.
    if (length_ < kFormatLimit - 1) buffer_[length_++] = c;
  }
  void Repeat(char c, size_t count) {
    for (size_t i = 0; i < count; ++i) Put(c);
  }
  // The length counts the characters really stored, neither the zero nor what was dropped.
  int Finish() {
    buffer_[length_] = '\0';
    return static_cast<int>(length_);
  }

 private:
  char* buffer_;
  size_t length_ = 0;
};

// The parsed form of one '%' item. The parser makes a fresh one each time, so no flag or width
// carries over to the next item.
struct Conversion {
  bool leftJustify = false;
  bool zeroPad = false;
  bool prefix = false;  // '#': 0x before hexadecimal
  size_t width = 0;
  size_t precision = 0;
  bool hasPrecision = false;
  bool isLong = false;
};

// Moves the caller's format pointer past the digits and gives 0 when there are none. Once the
// count has reached 1024 further digits are skipped without being added, which prevents overflow:
// "99999" gives 9999, already more than the output can hold.
size_t ReadCount(const char*& format) {
  size_t count = 0;
  for (; *format >= '0' && *format <= '9'; ++format)
    count = count < kFormatLimit ? count * 10 + static_cast<size_t>(*format - '0') : count;
  return count;
}

// Pads with spaces only, so the '0' flag has no effect on %c and %s. Text longer than the width is
// put out whole.
void PutField(BoundedOutput& out, const Conversion& conversion, const char* text, size_t length) {
  const size_t padding = conversion.width > length ? conversion.width - length : 0;
  if (!conversion.leftJustify) out.Repeat(' ', padding);
  for (size_t i = 0; i < length; ++i) out.Put(text[i]);
  if (conversion.leftJustify) out.Repeat(' ', padding);
}

// Lays out padding, sign or prefix, zeros and digits within the width. For "%#06x" with 31 the
// digits are "1f" and the prefix "0x", a body of 4; the 2 places left become zeros after the
// prefix, giving "0x001f".
void PutNumber(BoundedOutput& out, const Conversion& conversion, uint32_t magnitude, bool negative, unsigned base,
               bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  const bool hexPrefix = conversion.prefix && base == 16 && magnitude != 0;
  char reversed[16];
  size_t count = 0;
  // The digits come out lowest first and are put out backwards later. Testing at the end lets zero
  // still yield one digit; a 32-bit value needs at most 10 here, in decimal.
  do {
    reversed[count++] = digits[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);

  const char* sign = negative ? "-" : hexPrefix ? (upper ? "0X" : "0x") : "";
  const size_t signLength = std::strlen(sign);
  // The precision is a least number of digits and does not count the sign: "%.4d" with -7 gives
  // "-0007".
  const size_t precisionZeros =
      conversion.hasPrecision && conversion.precision > count ? conversion.precision - count : 0;
  const size_t body = signLength + precisionZeros + count;
  const size_t padding = conversion.width > body ? conversion.width - body : 0;
  const bool padWithZeros = conversion.zeroPad && !conversion.leftJustify;

  // Spaces go before the sign but padding zeros after it; otherwise -5 in "%04d" would come out as
  // "00-5" instead of "-005".
  if (!conversion.leftJustify && !padWithZeros) out.Repeat(' ', padding);
  for (size_t i = 0; i < signLength; ++i) out.Put(sign[i]);
  if (padWithZeros) out.Repeat('0', padding);
  out.Repeat('0', precisionZeros);
  while (count > 0) out.Put(reversed[--count]);
  if (conversion.leftJustify) out.Repeat(' ', padding);
}

}  // namespace

// The 16-bit forms: %d, %i, %u, %x and %X take a 16-bit int, with 'l' a
// 32-bit long; %c a character, %s a string. Flags '-', '0' and '#', a width
// and a precision. Any other character after '%' stands for itself.
int wvsprintf(LPSTR buffer, LPCSTR format, va_list arguments) {
  if (buffer == nullptr) return 0;
  BoundedOutput out(buffer);
  if (format == nullptr) return out.Finish();
  va_list args;
  // Reading from a copy leaves the caller's own argument list where it was.
  va_copy(args, arguments);
  while (*format != '\0') {
    if (*format != '%') {
      out.Put(*format++);
      continue;
    }
    ++format;
    Conversion conversion;
    // Flags may come in any order and repeat. A leading '0' is taken here, so "%08d" means zero
    // padding with width 8.
    for (;; ++format) {
      if (*format == '-') {
        conversion.leftJustify = true;
      } else if (*format == '0') {
        conversion.zeroPad = true;
      } else if (*format == '#') {
        conversion.prefix = true;
      } else {
        break;
      }
    }
    conversion.width = ReadCount(format);
    if (*format == '.') {
      ++format;
      conversion.hasPrecision = true;
      conversion.precision = ReadCount(format);
    }
    if (*format == 'l' || *format == 'L') {
      conversion.isLong = true;
      ++format;
    } else if (*format == 'h') {
      ++format;
    }
    const char type = *format;
    // A format that ends inside an item puts out nothing for it.
    if (type == '\0') break;
    ++format;
    switch (type) {
      case 'd':
      case 'i': {
        const int value = va_arg(args, int);
        // Without 'l' only the low 16 bits count: 70000 prints as 4464.
        const int32_t number = conversion.isLong ? static_cast<int32_t>(value) : static_cast<int16_t>(value);
        // Negating as unsigned is defined even for -2147483648, whose magnitude does not fit an
        // int32_t.
        const uint32_t magnitude = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
        PutNumber(out, conversion, magnitude, number < 0, 10, false);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        const unsigned value = va_arg(args, unsigned);
        // The same cut without a sign: -1 prints as 65535 with %u and as 4294967295 with %lu.
        const uint32_t number = conversion.isLong ? static_cast<uint32_t>(value) : static_cast<uint16_t>(value);
        PutNumber(out, conversion, number, false, type == 'u' ? 10 : 16, type == 'X');
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        PutField(out, conversion, &c, 1);
        break;
      }
      case 's': {
        const char* text = va_arg(args, const char*);
        if (text == nullptr) text = "(null)";
        // With a precision, no more than that many bytes are looked at, so the text then needs no
        // terminating zero within them.
        const size_t length = conversion.hasPrecision ? strnlen(text, conversion.precision) : std::strlen(text);
        PutField(out, conversion, text, length);
        break;
      }
      // This is also how "%%" gives a percent sign. No argument is consumed, and flags or a width
      // already read are ignored.
      default: out.Put(type); break;
    }
  }
  va_end(args);
  return out.Finish();
}

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = wvsprintf(buffer, format, arguments);
  va_end(arguments);
  return length;
}

LPSTR lstrcpy(LPSTR destination, LPCSTR source) {
  if (destination == nullptr || source == nullptr) return nullptr;
  // The count includes the terminating zero, and memmove allows the two strings to overlap.
  std::memmove(destination, source, std::strlen(source) + 1);
  return destination;
}

int MulDiv(int number, int numerator, int denominator) { return RoundedMulDiv(number, numerator, denominator); }
