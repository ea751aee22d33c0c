/* The grammar of the part of a KsiL document after the regular sections:
   quadratic coefficients, nonlinear expressions, the time domain and the
   ends of instanceData and of the document. The actions live in
   KsiLGrammarActions; an action that fails reports through ksilerror and
   stops the parse, which then unwinds its own stack. */

%code requires {
#include "KsInstance.h"
#include "KsiLParserData.h"

#include <string>
}

%code {
#include "KsiLGrammarActions.h"

#include <sstream>

using namespace ksil;

int ksillex(KSILSTYPE* value, KSILLTYPE* location, void* scanner);
void ksilerror(KSILLTYPE* location, KsInstance* instance, KsiLParserData* parserData, const char* message);
int ksilget_lineno(void* scanner);
char* ksilget_text(void* scanner);

#define ksilScanner (parserData->m_scanner)

// Reports message (when an action returned one) and stops the parse.
#define KSIL_CHECK(action)                                          \
    do {                                                            \
        if (const char* fault_ = (action)) {                        \
            ksilerror(&yylloc, instance, parserData, fault_);       \
            YYABORT;                                                \
        }                                                           \
    } while (0)

#define KSIL_SAME_QUOTES(first, second) \
    KSIL_CHECK((first) != (second) ? "start and end quotes are not the same" : nullptr)

// An integer where a double stands; "-0" stays a negative zero.
static double integerAsDouble(const KsiLParserData* parserData, int value) {
    return parserData->m_bNegativeZeroInteger ? -0.0 : value;
}
}

%define api.pure full
%define api.prefix {ksil}
%define parse.error verbose
%locations
%parse-param {KsInstance* instance} {KsiLParserData* parserData}
%lex-param {void* ksilScanner}

%union {
    int ival;
    double dval;
    char cval;
    std::string* sval;
}

%destructor { delete $$; } <sval>

%token YYEOF 0 "$end"
%token <cval> QUOTE
%token <sval> ATTRIBUTETEXT
%token <ival> INTEGER
%token <dval> DOUBLE
%token KSILEND INSTANCEDATAEND INSTANCEDATASTARTEND VALUEATT NUMBEROFNONLINEAREXPRESSIONS IDXONEATT IDXTWOATT
%token COEFATT IDATT TIMESSTART TIMESEND NUMBERSTART NUMBEREND NUMBEROFQTERMSATT IDXATT TYPEATT QTERMSTART QTERMEND
%token QUADRATICCOEFFICIENTSSTART QUADRATICCOEFFICIENTSEND NONLINEAREXPRESSIONSSTART NONLINEAREXPRESSIONSEND
%token NLSTART NLEND POWERSTART POWEREND PLUSSTART PLUSEND MINUSSTART MINUSEND DIVIDESTART DIVIDEEND LNSTART LNEND
%token SQRTSTART SQRTEND SUMSTART SUMEND PRODUCTSTART PRODUCTEND ENDOFELEMENT EXPSTART EXPEND NEGATESTART
%token NEGATEEND IFSTART IFEND SQUARESTART SQUAREEND COSSTART COSEND SINSTART SINEND GREATERTHAN VARIABLESTART
%token VARIABLEEND ABSSTART ABSEND ERFSTART ERFEND MAXSTART MAXEND ALLDIFFSTART ALLDIFFEND MINSTART MINEND ESTART
%token EEND PISTART PIEND TIMEDOMAINSTART TIMEDOMAINEND STAGESSTART STAGESEND STAGESTART STAGEEND NAMEATT
%token NUMBEROFSTAGESATT HORIZONATT STARTATT VARIABLESSTART CONSTRAINTSSTART OBJECTIVESSTART VARIABLESEND
%token CONSTRAINTSEND OBJECTIVESEND NUMBEROFVARIABLESATT NUMBEROFCONSTRAINTSATT NUMBEROFOBJECTIVESATT STARTIDXATT
%token VARSTART VAREND CONSTART CONEND OBJSTART OBJEND INTERVALSTART INTERVALEND

%type <dval> anyNumber

%%

ksildoc: quadraticCoefficients nonlinearExpressions timeDomain theInstanceEnd ksilEnd;

theInstanceEnd: INSTANCEDATASTARTEND | INSTANCEDATAEND;

ksilEnd: KSILEND
    | %empty { KSIL_CHECK("unexpected end of file, expecting </ksil>"); };

/* A number attribute that may be written with or without a point. */
anyNumber: DOUBLE { $$ = $1; } | INTEGER { $$ = integerAsDouble(parserData, $1); };

/* ---- quadratic coefficients ---- */

quadraticCoefficients: %empty
    | QUADRATICCOEFFICIENTSSTART quadnumberatt qTermlist QUADRATICCOEFFICIENTSEND
        { KSIL_CHECK(endQuadraticCoefficients(instance, parserData)); };

quadnumberatt: NUMBEROFQTERMSATT QUOTE INTEGER QUOTE GREATERTHAN
    { KSIL_SAME_QUOTES($2, $4); declareQuadraticTerms(parserData, $3); };

qTermlist: qterm | qTermlist qterm;

qterm: qtermStart anotherqTermATT qtermend { KSIL_CHECK(endQTerm(parserData)); };

qtermStart: QTERMSTART { KSIL_CHECK(startQTerm(instance, parserData)); };

qtermend: ENDOFELEMENT | GREATERTHAN QTERMEND;

anotherqTermATT: %empty | anotherqTermATT qtermatt;

qtermatt: qtermidxOneatt | qtermidxTwoatt | qtermcoefatt | qtermidxatt;

qtermidxOneatt: IDXONEATT QUOTE INTEGER QUOTE
    { KSIL_SAME_QUOTES($2, $4); KSIL_CHECK(setQTermIdxOne(instance, parserData, $3)); };

qtermidxTwoatt: IDXTWOATT QUOTE INTEGER QUOTE
    { KSIL_SAME_QUOTES($2, $4); KSIL_CHECK(setQTermIdxTwo(instance, parserData, $3)); };

qtermcoefatt: COEFATT QUOTE DOUBLE QUOTE
        { KSIL_SAME_QUOTES($2, $4); KSIL_CHECK(setQTermCoef(instance, parserData, $3)); }
    | COEFATT QUOTE INTEGER QUOTE { KSIL_CHECK(setQTermCoef(instance, parserData, integerAsDouble(parserData, $3))); };

qtermidxatt: IDXATT QUOTE INTEGER QUOTE
    { KSIL_SAME_QUOTES($2, $4); KSIL_CHECK(setQTermIdx(instance, parserData, $3)); };

/* ---- nonlinear expressions ---- */

nonlinearExpressions: %empty
    | NONLINEAREXPRESSIONSSTART nlnumberatt nlnodes NONLINEAREXPRESSIONSEND
        { KSIL_CHECK(endNonlinearExpressions(instance, parserData)); };

nlnumberatt: NUMBEROFNONLINEAREXPRESSIONS QUOTE INTEGER QUOTE GREATERTHAN
    { KSIL_SAME_QUOTES($2, $4); declareNonlinearExpressions(parserData, $3); };

nlnodes: %empty
    | nlnodes nlstart nlIdxATT GREATERTHAN nlnode { KSIL_CHECK(endNl(instance, parserData)); } NLEND;

nlstart: NLSTART { KSIL_CHECK(startNl(instance, parserData)); };

nlIdxATT: IDXATT QUOTE INTEGER QUOTE
    { KSIL_SAME_QUOTES($2, $4); KSIL_CHECK(setNlIdx(instance, parserData, $3)); };

nlnode: number | variable | times | plus | sum | minus | negate | divide | power | product | ln | sqrt | square
    | sin | cos | exp | if | abs | erf | max | min | E | PI | allDiff;

times: TIMESSTART { startNode<KsnLNodeTimes>(parserData); } nlnode nlnode TIMESEND;
plus: PLUSSTART { startNode<KsnLNodePlus>(parserData); } nlnode nlnode PLUSEND;
minus: MINUSSTART { startNode<KsnLNodeMinus>(parserData); } nlnode nlnode MINUSEND;
divide: DIVIDESTART { startNode<KsnLNodeDivide>(parserData); } nlnode nlnode DIVIDEEND;
power: POWERSTART { startNode<KsnLNodePower>(parserData); } nlnode nlnode POWEREND;

negate: NEGATESTART { startNode<KsnLNodeNegate>(parserData); } nlnode NEGATEEND;
ln: LNSTART { startNode<KsnLNodeLn>(parserData); } nlnode LNEND;
sqrt: SQRTSTART { startNode<KsnLNodeSqrt>(parserData); } nlnode SQRTEND;
square: SQUARESTART { startNode<KsnLNodeSquare>(parserData); } nlnode SQUAREEND;
cos: COSSTART { startNode<KsnLNodeCos>(parserData); } nlnode COSEND;
sin: SINSTART { startNode<KsnLNodeSin>(parserData); } nlnode SINEND;
exp: EXPSTART { startNode<KsnLNodeExp>(parserData); } nlnode EXPEND;
abs: ABSSTART { startNode<KsnLNodeAbs>(parserData); } nlnode ABSEND { markRetape(instance, parserData); };
erf: ERFSTART { startNode<KsnLNodeErf>(parserData); } nlnode ERFEND;

if: IFSTART { startNode<KsnLNodeIf>(parserData); } nlnode nlnode nlnode IFEND { markRetape(instance, parserData); };

sum: SUMSTART { startListNode<KsnLNodeSum>(parserData, parserData->m_vSumNodes); } anothersumnlnode SUMEND
    { endListNode(instance, parserData, parserData->m_vSumNodes, false); };
anothersumnlnode: nlnode { countChild(parserData->m_vSumNodes); }
    | anothersumnlnode nlnode { countChild(parserData->m_vSumNodes); };

allDiff: ALLDIFFSTART { startListNode<KsnLNodeAllDiff>(parserData, parserData->m_vAllDiffNodes); }
    anotherallDiffnlnode ALLDIFFEND { endListNode(instance, parserData, parserData->m_vAllDiffNodes, true); };
anotherallDiffnlnode: nlnode { countChild(parserData->m_vAllDiffNodes); }
    | anotherallDiffnlnode nlnode { countChild(parserData->m_vAllDiffNodes); };

max: MAXSTART { startListNode<KsnLNodeMax>(parserData, parserData->m_vMaxNodes); } anothermaxnlnode MAXEND
    { endListNode(instance, parserData, parserData->m_vMaxNodes, true); };
anothermaxnlnode: nlnode { countChild(parserData->m_vMaxNodes); }
    | anothermaxnlnode nlnode { countChild(parserData->m_vMaxNodes); };

min: MINSTART { startListNode<KsnLNodeMin>(parserData, parserData->m_vMinNodes); } anotherminnlnode MINEND
    { endListNode(instance, parserData, parserData->m_vMinNodes, true); };
anotherminnlnode: nlnode { countChild(parserData->m_vMinNodes); }
    | anotherminnlnode nlnode { countChild(parserData->m_vMinNodes); };

product: PRODUCTSTART { startListNode<KsnLNodeProduct>(parserData, parserData->m_vProductNodes); }
    anotherproductnlnode PRODUCTEND { endListNode(instance, parserData, parserData->m_vProductNodes, false); };
anotherproductnlnode: nlnode { countChild(parserData->m_vProductNodes); }
    | anotherproductnlnode nlnode { countChild(parserData->m_vProductNodes); };

E: ESTART { startNode<KsnLNodeE>(parserData); } eend;
eend: ENDOFELEMENT | GREATERTHAN EEND;

PI: PISTART { startNode<KsnLNodePI>(parserData); } piend;
piend: ENDOFELEMENT | GREATERTHAN PIEND;

number: NUMBERSTART { startNumber(parserData); } anotherNumberATT numberend { endNumber(parserData); };
numberend: ENDOFELEMENT | GREATERTHAN NUMBEREND;
anotherNumberATT: %empty | anotherNumberATT numberATT;
numberATT: numbertypeATT | numbervalueATT | numberidATT;
numbertypeATT: TYPEATT ATTRIBUTETEXT
    {
        const char* fault = setNumberType(parserData, $2);
        $2 = nullptr;
        KSIL_CHECK(fault);
    } QUOTE;
numberidATT: IDATT ATTRIBUTETEXT
    {
        const char* fault = setNumberId(parserData, $2);
        $2 = nullptr;
        KSIL_CHECK(fault);
    } QUOTE;
numbervalueATT: VALUEATT QUOTE anyNumber QUOTE
    { KSIL_SAME_QUOTES($2, $4); KSIL_CHECK(setNumberValue(parserData, $3)); };

variable: VARIABLESTART { startVariable(parserData); } anotherVariableATT variableend
    { KSIL_CHECK(endVariable(parserData)); };
variableend: ENDOFELEMENT
    | GREATERTHAN nlnode { giveVariableChild(parserData); } VARIABLEEND
    | GREATERTHAN VARIABLEEND;
anotherVariableATT: %empty | anotherVariableATT variableATT;
variableATT: variablecoefATT | variableidxATT;
variablecoefATT: COEFATT QUOTE anyNumber QUOTE
    { KSIL_SAME_QUOTES($2, $4); KSIL_CHECK(setVariableCoef(parserData, $3)); };
variableidxATT: IDXATT QUOTE INTEGER QUOTE
    { KSIL_SAME_QUOTES($2, $4); KSIL_CHECK(setVariableIdx(instance, parserData, $3)); };

/* ---- time domain ---- */

timeDomain: %empty | timedomainstart timedomain;

timedomainstart: TIMEDOMAINSTART { startTimeDomain(instance); };

timedomain: %empty
    | timedomainend
    | GREATERTHAN stages TIMEDOMAINEND
    | GREATERTHAN interval TIMEDOMAINEND;

timedomainend: ENDOFELEMENT | GREATERTHAN TIMEDOMAINEND;

stages: stagesstart numberofstagesatt stagelist STAGESEND { KSIL_CHECK(endStages(instance, parserData)); };

stagesstart: STAGESSTART { startStages(instance); };

numberofstagesatt: NUMBEROFSTAGESATT QUOTE INTEGER QUOTE GREATERTHAN
    { KSIL_SAME_QUOTES($2, $4); KSIL_CHECK(declareStages(parserData, $3)); };

stagelist: stage | stagelist stage;

stage: { KSIL_CHECK(startStage(instance, parserData)); } STAGESTART stagenameATT stageend { endStage(parserData); };

stagenameATT: %empty | NAMEATT ATTRIBUTETEXT QUOTE { setStageName(instance, parserData, $2); };

stageend: ENDOFELEMENT | GREATERTHAN stagecontent STAGEEND;

stagecontent: stagevariables stageconstraints stageobjectives;

stagevariables: %empty | VARIABLESSTART anotherstagevarATT restofstagevariables;
anotherstagevarATT: %empty | anotherstagevarATT stagevaratt;
stagevaratt: numberofstagevariablesatt | stagevarstartidxATT;
numberofstagevariablesatt: NUMBEROFVARIABLESATT QUOTE INTEGER QUOTE
    { KSIL_CHECK(setStageListCount(instance, parserData, StageList::Variables, $3)); };
stagevarstartidxATT: STARTIDXATT QUOTE INTEGER QUOTE
    { KSIL_CHECK(setStageListStartIdx(instance, parserData, StageList::Variables, $3)); };
restofstagevariables: emptyvarlist
        { KSIL_CHECK(fillStageListFromStartIdx(instance, parserData, StageList::Variables)); }
    | GREATERTHAN stagevarlist VARIABLESEND
        { KSIL_CHECK(endStageList(instance, parserData, StageList::Variables)); };
emptyvarlist: ENDOFELEMENT | GREATERTHAN VARIABLESEND;
stagevarlist: stagevar | stagevarlist stagevar;
stagevar: { KSIL_CHECK(startStageListElement(parserData, StageList::Variables)); } VARSTART stagevaridxATT stagevarend;
stagevaridxATT: IDXATT QUOTE INTEGER QUOTE
    { KSIL_CHECK(addStageListIdx(instance, parserData, StageList::Variables, $3)); };
stagevarend: ENDOFELEMENT | GREATERTHAN VAREND;

stageconstraints: %empty | CONSTRAINTSSTART anotherstageconATT restofstageconstraints;
anotherstageconATT: %empty | anotherstageconATT stageconatt;
stageconatt: numberofstageconstraintsatt | stageconstartidxATT;
numberofstageconstraintsatt: NUMBEROFCONSTRAINTSATT QUOTE INTEGER QUOTE
    { KSIL_CHECK(setStageListCount(instance, parserData, StageList::Constraints, $3)); };
stageconstartidxATT: STARTIDXATT QUOTE INTEGER QUOTE
    { KSIL_CHECK(setStageListStartIdx(instance, parserData, StageList::Constraints, $3)); };
restofstageconstraints: emptyconlist
        { KSIL_CHECK(fillStageListFromStartIdx(instance, parserData, StageList::Constraints)); }
    | GREATERTHAN stageconlist CONSTRAINTSEND
        { KSIL_CHECK(endStageList(instance, parserData, StageList::Constraints)); };
emptyconlist: ENDOFELEMENT | GREATERTHAN CONSTRAINTSEND;
stageconlist: stagecon | stageconlist stagecon;
stagecon: { KSIL_CHECK(startStageListElement(parserData, StageList::Constraints)); } CONSTART stageconidxATT stageconend;
stageconidxATT: IDXATT QUOTE INTEGER QUOTE
    { KSIL_CHECK(addStageListIdx(instance, parserData, StageList::Constraints, $3)); };
stageconend: ENDOFELEMENT | GREATERTHAN CONEND;

stageobjectives: %empty { giveStageEveryObjective(instance, parserData); }
    | OBJECTIVESSTART anotherstageobjATT restofstageobjectives;
anotherstageobjATT: %empty | anotherstageobjATT stageobjatt;
stageobjatt: numberofstageobjectivesatt | stageobjstartidxATT;
numberofstageobjectivesatt: NUMBEROFOBJECTIVESATT QUOTE INTEGER QUOTE
    { KSIL_CHECK(setStageListCount(instance, parserData, StageList::Objectives, $3)); };
stageobjstartidxATT: STARTIDXATT QUOTE INTEGER QUOTE
    { KSIL_CHECK(setStageListStartIdx(instance, parserData, StageList::Objectives, $3)); };
restofstageobjectives: emptyobjlist
        { KSIL_CHECK(fillStageListFromStartIdx(instance, parserData, StageList::Objectives)); }
    | GREATERTHAN stageobjlist OBJECTIVESEND
        { KSIL_CHECK(endStageList(instance, parserData, StageList::Objectives)); };
emptyobjlist: ENDOFELEMENT | GREATERTHAN OBJECTIVESEND;
stageobjlist: stageobj | stageobjlist stageobj;
stageobj: { KSIL_CHECK(startStageListElement(parserData, StageList::Objectives)); } OBJSTART stageobjidxATT stageobjend;
stageobjidxATT: IDXATT QUOTE INTEGER QUOTE
    { KSIL_CHECK(addStageListIdx(instance, parserData, StageList::Objectives, $3)); };
stageobjend: ENDOFELEMENT | GREATERTHAN OBJEND;

interval: { startInterval(instance); } INTERVALSTART anotherIntervalATT intervalend { endInterval(parserData); };
intervalend: ENDOFELEMENT | GREATERTHAN INTERVALEND;
anotherIntervalATT: %empty | anotherIntervalATT intervalatt;
intervalatt: intervalhorizonatt | intervalstartatt;
intervalhorizonatt: HORIZONATT QUOTE DOUBLE QUOTE
    { KSIL_SAME_QUOTES($2, $4); KSIL_CHECK(setIntervalHorizon(parserData, $3)); };
intervalstartatt: STARTATT QUOTE DOUBLE QUOTE
    { KSIL_SAME_QUOTES($2, $4); KSIL_CHECK(setIntervalStart(parserData, $3)); };

%%

void ksilerror(KSILLTYPE*, KsInstance*, KsiLParserData* parserData, const char* message) {
    // The first fault is the one reported; the parse stops at it.
    if (parserData->m_bErrorReported) return;
    std::ostringstream text;
    text << "PARSER ERROR:  Input is either not valid or well formed: " << message << "\n\n";
    text << "See line number: " << ksilget_lineno(parserData->m_scanner) << '\n';
    text << "The offending text is: " << ksilget_text(parserData->m_scanner) << '\n';
    parserData->m_sErrorMessage = text.str();
    parserData->m_bErrorReported = true;
}
