/*
 * Maps each opcode from 0 to 75 to its operand rule by position in a constant table, and answers a
 * lookup outside that range with one shared rule marked invalid, so a caller tests the arity and
 * not the code.
 */
#include "NlOperators.h"

namespace ksnl {

namespace {

// Both are negative, so neither can be mistaken for a fixed operand count.
constexpr int I = NlOperator::kInvalid;
constexpr int L = NlOperator::kListed;

// The position is the opcode, so inserting or dropping an entry would shift the meaning of those
// after it: "min" stands at 11, "if" at 35. Gaps in the numbering need their own {I, 0, ""}.
const NlOperator kOperators[kNlOperatorCount] = {
    {2, 0, "plus"},       {2, 0, "minus"},       {2, 0, "mult"},         {2, 0, "div"},
    {2, 0, "rem"},        {2, 0, "pow"},         {2, 0, "less"},         {I, 0, ""},
    {I, 0, ""},           {I, 0, ""},            {I, 0, ""},             {L, 1, "min"},
    {L, 1, "max"},        {1, 0, "floor"},       {1, 0, "ceil"},         {1, 0, "abs"},
    {1, 0, "neg"},        {I, 0, ""},            {I, 0, ""},             {I, 0, ""},
    {2, 0, "or"},         {2, 0, "and"},         {2, 0, "lt"},           {2, 0, "le"},
    {2, 0, "eq"},         {I, 0, ""},            {I, 0, ""},             {I, 0, ""},
    {2, 0, "ge"},         {2, 0, "gt"},          {2, 0, "ne"},           {I, 0, ""},
    {I, 0, ""},           {I, 0, ""},            {1, 0, "not"},          {3, 0, "if"},
    {I, 0, ""},           {1, 0, "tanh"},        {1, 0, "tan"},          {1, 0, "sqrt"},
    {1, 0, "sinh"},       {1, 0, "sin"},         {1, 0, "log10"},        {1, 0, "log"},
    {1, 0, "exp"},        {1, 0, "cosh"},        {1, 0, "cos"},          {1, 0, "atanh"},
    {2, 0, "atan2"},      {1, 0, "atan"},        {1, 0, "asinh"},        {1, 0, "asin"},
    {1, 0, "acosh"},      {1, 0, "acos"},        {L, 3, "sumlist"},      {2, 0, "intdiv"},
    {2, 0, "precision"},  {2, 0, "round"},       {2, 0, "trunc"},        {L, 1, "count"},
    {L, 1, "numberof"},   {L, 1, "numberofs"},   {2, 0, "atleast"},      {2, 0, "atmost"},
    {L, 2, "plterm"},     {3, 0, "ifs"},         {2, 0, "exactly"},      {2, 0, "not_atleast"},
    {2, 0, "not_atmost"}, {2, 0, "not_exactly"}, {L, 3, "forall"},       {L, 3, "exists"},
    {3, 0, "implies"},    {2, 0, "iff"},         {L, 1, "alldiff"},      {L, 1, "somesame"},
};

const NlOperator kInvalidOperator = {I, 0, ""};

}  // namespace

// The range test comes before the indexing, so -1 or 76 yields kInvalidOperator.
const NlOperator& nlOperator(int code) {
    return code >= 0 && code < kNlOperatorCount ? kOperators[code] : kInvalidOperator;
}

}  // namespace ksnl
