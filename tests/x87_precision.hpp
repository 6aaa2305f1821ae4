#pragma once

// The x87 unit's precision control, set for a scope and restored after it:
// x86-64's long double is computed by the x87 unit, whose control word can
// round every result to 53 or 24 bits. For tests only, on x86-64.
#if defined(__x86_64__)

namespace testing_support {

class x87_precision {
public:
    explicit x87_precision(unsigned precision_control) : saved_(control_word())
    {
        set_control_word(static_cast<unsigned short>((saved_ & ~0x300u) | (precision_control << 8u)));
    }
    ~x87_precision() { set_control_word(saved_); }
    x87_precision(const x87_precision&) = delete;
    x87_precision& operator=(const x87_precision&) = delete;

    static unsigned short control_word()
    {
        unsigned short word = 0;
        __asm__ volatile("fnstcw %0" : "=m"(word));
        return word;
    }

private:
    static void set_control_word(unsigned short word) { __asm__ volatile("fldcw %0" : : "m"(word)); }
    unsigned short saved_;
};

} // namespace testing_support

#endif
