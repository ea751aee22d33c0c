/* Grammar of KsoL option documents. Attribute lists are left-recursive lists
   of alternatives, so attributes come in any order; a repeated attribute and a
   missing required one are caught by the actions, which also run the count,
   index and range checks. Each element's start tag, the end of its attribute
   list and its end are separate reduction points shared by the empty, "/>"
   and full forms. */

%define api.pure full
%define api.prefix {ksol}
%define api.value.type {struct KsolValue}
/* A token no rule accepts is a syntax error at once, before any check that
   ends an attribute list runs. */
%define lr.default-reduction consistent
%locations

%parse-param {KsOption* osoption} {KsoLParserData* parserData} {KsgLParserData* ksglData}
%lex-param {void* KSOL_SCANNER}

%code requires {
class KsOption;
struct KsoLParserData;
struct KsgLParserData;

// Integer tokens carry both their 64-bit value and their value as a double,
// since counts must fit in an int while resource amounts may be larger.
struct KsolValue {
    long long integer;
    double number;
    int count;
};
#define KSOLSTYPE_IS_TRIVIAL 1
}

%code {
#include "KsOption.h"
#include "KsResultKeywords.h"
#include "KsoLGrammarActions.h"
#include "KsoLParserData.h"

int ksollex(KSOLSTYPE* value, KSOLLTYPE* location, void* scanner);
void ksolerror(KSOLLTYPE* location, KsOption* option, KsoLParserData* parserData, KsgLParserData* ksglData,
               const char* message);

#define KSOL_SCANNER parserData->scanner
#define A KsoLGrammarActions(osoption, parserData, ksglData)
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
}

%token ROOTSTART ROOTSTARTATT ROOTATTRTEXT ROOTEND
%token GREATERTHAN ENDOFELEMENT QUOTE TWOQUOTES
%token <integer> INTEGER
%token <number> DOUBLE
%token ELEMENTTEXT ATTRIBUTETEXT ITEMTEXT

%token OPTIONHEADERSTART OPTIONHEADEREND GENERALSTART GENERALEND SYSTEMSTART SYSTEMEND
%token SERVICESTART SERVICEEND JOBSTART JOBEND OPTIMIZATIONSTART OPTIMIZATIONEND
%token SERVICEURISTART SERVICEURIEND SERVICENAMESTART SERVICENAMEEND INSTANCENAMESTART INSTANCENAMEEND
%token INSTANCELOCATIONSTART INSTANCELOCATIONEND JOBIDSTART JOBIDEND SOLVERTOINVOKESTART SOLVERTOINVOKEEND
%token LICENSESTART LICENSEEND USERNAMESTART USERNAMEEND PASSWORDSTART PASSWORDEND CONTACTSTART CONTACTEND
%token OTHEROPTIONSSTART OTHEROPTIONSEND OTHERSTART OTHEREND
%token MINDISKSPACESTART MINDISKSPACEEND MINMEMORYSIZESTART MINMEMORYSIZEEND
%token MINCPUSPEEDSTART MINCPUSPEEDEND MINCPUNUMBERSTART MINCPUNUMBEREND
%token BASE64BINARYDATASTART BASE64BINARYDATAEND ELSTART ELEND TYPESTART TYPEEND
%token MAXTIMESTART MAXTIMEEND REQUESTEDSTARTTIMESTART REQUESTEDSTARTTIMEEND
%token DEPENDENCIESSTART DEPENDENCIESEND REQUIREDDIRECTORIESSTART REQUIREDDIRECTORIESEND PATHSTART PATHEND
%token REQUIREDFILESSTART REQUIREDFILESEND DIRECTORIESTOMAKESTART DIRECTORIESTOMAKEEND
%token FILESTOMAKESTART FILESTOMAKEEND INPUTDIRECTORIESTOMOVESTART INPUTDIRECTORIESTOMOVEEND
%token INPUTFILESTOMOVESTART INPUTFILESTOMOVEEND PATHPAIRSTART PATHPAIREND
%token OUTPUTDIRECTORIESTOMOVESTART OUTPUTDIRECTORIESTOMOVEEND OUTPUTFILESTOMOVESTART OUTPUTFILESTOMOVEEND
%token DIRECTORIESTODELETESTART DIRECTORIESTODELETEEND FILESTODELETESTART FILESTODELETEEND
%token PROCESSESTOKILLSTART PROCESSESTOKILLEND PROCESSSTART PROCESSEND
%token VARIABLESSTART VARIABLESEND INITIALVARIABLEVALUESSTART INITIALVARIABLEVALUESEND
%token INITIALVARIABLEVALUESSTRINGSTART INITIALVARIABLEVALUESSTRINGEND INITIALBASISSTATUSSTART INITIALBASISSTATUSEND
%token BASICSTART BASICEND ATLOWERSTART ATLOWEREND ATUPPERSTART ATUPPEREND ISFREESTART ISFREEEND
%token SUPERBASICSTART SUPERBASICEND UNKNOWNSTART UNKNOWNEND
%token INTEGERVARIABLEBRANCHINGWEIGHTSSTART INTEGERVARIABLEBRANCHINGWEIGHTSEND
%token SOSVARIABLEBRANCHINGWEIGHTSSTART SOSVARIABLEBRANCHINGWEIGHTSEND SOSSTART SOSEND VARSTART VAREND
%token OBJECTIVESSTART OBJECTIVESEND INITIALOBJECTIVEVALUESSTART INITIALOBJECTIVEVALUESEND OBJSTART OBJEND
%token INITIALOBJECTIVEBOUNDSSTART INITIALOBJECTIVEBOUNDSEND CONSTRAINTSSTART CONSTRAINTSEND
%token INITIALCONSTRAINTVALUESSTART INITIALCONSTRAINTVALUESEND CONSTART CONEND
%token INITIALDUALVALUESSTART INITIALDUALVALUESEND SOLVEROPTIONSSTART SOLVEROPTIONSEND
%token SOLVEROPTIONSTART SOLVEROPTIONEND ENUMERATIONSTART ENUMERATIONEND

%token ITEMEMPTY ITEMSTART ITEMEND
%token HEADERNAMEEMPTY HEADERNAMESTART HEADERNAMEEND HEADERSOURCEEMPTY HEADERSOURCESTART HEADERSOURCEEND
%token HEADERDESCRIPTIONEMPTY HEADERDESCRIPTIONSTART HEADERDESCRIPTIONEND
%token HEADERFILECREATOREMPTY HEADERFILECREATORSTART HEADERFILECREATOREND
%token HEADERLICENCEEMPTY HEADERLICENCESTART HEADERLICENCEEND

%token NUMBEROFOTHEROPTIONSATT NUMBEROFENUMERATIONSATT NUMBEROFJOBIDSATT NUMBEROFPATHSATT NUMBEROFPATHPAIRSATT
%token NUMBEROFPROCESSESATT NUMBEROFSOLVEROPTIONSATT NUMBEROFSOSATT NUMBEROFVARIABLESATT NUMBEROFOBJECTIVESATT
%token NUMBEROFCONSTRAINTSATT NUMBEROFOTHERVARIABLEOPTIONSATT NUMBEROFOTHEROBJECTIVEOPTIONSATT
%token NUMBEROFOTHERCONSTRAINTOPTIONSATT NUMBEROFITEMSATT NUMBEROFVARATT NUMBEROFOBJATT NUMBEROFCONATT
%token NUMBEROFELATT IDXATT SOSIDXATT GROUPWEIGHTATT LBDUALVALUEATT UBDUALVALUEATT INCRATT MULTATT SIZEOFATT
%token CATEGORYATT DESCRIPTIONATT LBVALUEATT NAMEATT SOLVERATT TYPEATT UBVALUEATT UNITATT VALUEATT WEIGHTATT
%token LOCATIONTYPEATT TRANSPORTTYPEATT FROMATT TOATT MAKECOPYATT

%type <count> integer
%type <number> number

%%

ksoldoc: ksolStart ksolBody ROOTEND ;

ksolStart: ROOTSTART | ROOTSTARTATT ROOTATTRTEXT GREATERTHAN ;

ksolBody: headerOpt generalOpt systemOpt serviceOpt jobOpt optimizationOpt ;

integer: INTEGER { $$ = A.checkedInt($1); } ;

number: INTEGER { $$ = $<number>1; } | DOUBLE { $$ = $1; } ;

attributeValue: %empty { parserData->attributeValue.clear(); }
    | ATTRIBUTETEXT QUOTE { parserData->attributeValue = parserData->attributeText; } ;

nameAttribute: NAMEATT attributeValue { A.stringAttribute(KsoLAttName); } ;
valueAttribute: VALUEATT attributeValue { A.stringAttribute(KsoLAttValue); } ;
descriptionAttribute: DESCRIPTIONATT attributeValue { A.stringAttribute(KsoLAttDescription); } ;
unitAttribute: UNITATT attributeValue { A.stringAttribute(KsoLAttUnit); } ;
typeAttribute: TYPEATT attributeValue { A.stringAttribute(KsoLAttType); } ;
solverAttribute: SOLVERATT attributeValue { A.stringAttribute(KsoLAttSolver); } ;
categoryAttribute: CATEGORYATT attributeValue { A.stringAttribute(KsoLAttCategory); } ;
lbValueAttribute: LBVALUEATT attributeValue { A.stringAttribute(KsoLAttLb); } ;
ubValueAttribute: UBVALUEATT attributeValue { A.stringAttribute(KsoLAttUb); } ;

/* Header */

headerOpt: %empty | optionHeader ;

optionHeader: OPTIONHEADERSTART { A.headerStart(); } headerBody { A.headerEnd(); } ;

headerBody: ENDOFELEMENT
    | GREATERTHAN headerName headerSource headerDescription headerFileCreator headerLicence OPTIONHEADEREND ;

headerName: %empty | HEADERNAMEEMPTY
    | HEADERNAMESTART ITEMTEXT { ksglData->name = parserData->itemText; } HEADERNAMEEND ;
headerSource: %empty | HEADERSOURCEEMPTY
    | HEADERSOURCESTART ITEMTEXT { ksglData->source = parserData->itemText; } HEADERSOURCEEND ;
headerDescription: %empty | HEADERDESCRIPTIONEMPTY
    | HEADERDESCRIPTIONSTART ITEMTEXT { ksglData->description = parserData->itemText; } HEADERDESCRIPTIONEND ;
headerFileCreator: %empty | HEADERFILECREATOREMPTY
    | HEADERFILECREATORSTART ITEMTEXT { ksglData->fileCreator = parserData->itemText; } HEADERFILECREATOREND ;
headerLicence: %empty | HEADERLICENCEEMPTY
    | HEADERLICENCESTART ITEMTEXT { ksglData->licence = parserData->itemText; } HEADERLICENCEEND ;

/* General */

generalOpt: %empty | general ;

general: GENERALSTART { A.sectionStart(KsoLSectionGeneral); } generalBody ;

generalBody: ENDOFELEMENT | GREATERTHAN generalChildren GENERALEND ;

generalChildren: %empty | generalChildren generalChild ;

generalChild: serviceURI | serviceName | instanceName | instanceLocation | jobID | solverToInvoke | license
    | userName | password | contact | otherOptions ;

serviceURI: SERVICEURISTART { A.textChildStart(KsoLTextServiceURI); } serviceURIBody ;
serviceURIBody: ENDOFELEMENT | GREATERTHAN SERVICEURIEND
    | GREATERTHAN ELEMENTTEXT { A.textChildText(KsoLTextServiceURI); } SERVICEURIEND ;

serviceName: SERVICENAMESTART { A.textChildStart(KsoLTextServiceName); } serviceNameBody ;
serviceNameBody: ENDOFELEMENT | GREATERTHAN SERVICENAMEEND
    | GREATERTHAN ELEMENTTEXT { A.textChildText(KsoLTextServiceName); } SERVICENAMEEND ;

instanceName: INSTANCENAMESTART { A.textChildStart(KsoLTextInstanceName); } instanceNameBody ;
instanceNameBody: ENDOFELEMENT | GREATERTHAN INSTANCENAMEEND
    | GREATERTHAN ELEMENTTEXT { A.textChildText(KsoLTextInstanceName); } INSTANCENAMEEND ;

jobID: JOBIDSTART { A.textChildStart(KsoLTextJobID); } jobIDBody ;
jobIDBody: ENDOFELEMENT | GREATERTHAN JOBIDEND
    | GREATERTHAN ELEMENTTEXT { A.textChildText(KsoLTextJobID); } JOBIDEND ;

solverToInvoke: SOLVERTOINVOKESTART { A.textChildStart(KsoLTextSolverToInvoke); } solverToInvokeBody ;
solverToInvokeBody: ENDOFELEMENT | GREATERTHAN SOLVERTOINVOKEEND
    | GREATERTHAN ELEMENTTEXT { A.textChildText(KsoLTextSolverToInvoke); } SOLVERTOINVOKEEND ;

license: LICENSESTART { A.textChildStart(KsoLTextLicense); } licenseBody ;
licenseBody: ENDOFELEMENT | GREATERTHAN LICENSEEND
    | GREATERTHAN ELEMENTTEXT { A.textChildText(KsoLTextLicense); } LICENSEEND ;

userName: USERNAMESTART { A.textChildStart(KsoLTextUserName); } userNameBody ;
userNameBody: ENDOFELEMENT | GREATERTHAN USERNAMEEND
    | GREATERTHAN ELEMENTTEXT { A.textChildText(KsoLTextUserName); } USERNAMEEND ;

password: PASSWORDSTART { A.textChildStart(KsoLTextPassword); } passwordBody ;
passwordBody: ENDOFELEMENT | GREATERTHAN PASSWORDEND
    | GREATERTHAN ELEMENTTEXT { A.textChildText(KsoLTextPassword); } PASSWORDEND ;

instanceLocation: INSTANCELOCATIONSTART { A.locatedStart(KsoLLocatedInstanceLocation); } instanceLocationAttribute
      instanceLocationBody { A.locatedEnd(); } ;
instanceLocationAttribute: %empty | LOCATIONTYPEATT ATTRIBUTETEXT QUOTE { A.locatedType(); } ;
instanceLocationBody: ENDOFELEMENT | GREATERTHAN INSTANCELOCATIONEND
    | GREATERTHAN ELEMENTTEXT { A.locatedText(); } INSTANCELOCATIONEND ;

contact: CONTACTSTART { A.locatedStart(KsoLLocatedContact); } contactAttribute contactBody { A.locatedEnd(); } ;
contactAttribute: %empty | TRANSPORTTYPEATT ATTRIBUTETEXT QUOTE { A.locatedType(); } ;
contactBody: ENDOFELEMENT | GREATERTHAN CONTACTEND
    | GREATERTHAN ELEMENTTEXT { A.locatedText(); } CONTACTEND ;

/* The other options of general, system, service and job. */

otherOptions: OTHEROPTIONSSTART { A.otherOptionsStart(); } NUMBEROFOTHEROPTIONSATT QUOTE integer QUOTE
      { A.otherOptionsCount($integer); } otherOptionsBody ;
otherOptionsBody: ENDOFELEMENT { A.otherOptionsEmpty(); }
    | GREATERTHAN OTHEROPTIONSEND { A.otherOptionsEmpty(); }
    | GREATERTHAN otherOptionList OTHEROPTIONSEND { A.otherOptionsEnd(); } ;
otherOptionList: otherOption | otherOptionList otherOption ;
otherOption: OTHERSTART { A.otherOptionStart(); } otherOptionAttributes { A.otherOptionAfterAttributes(); }
      otherOptionEnd { A.otherOptionEnd(); } ;
otherOptionAttributes: %empty | otherOptionAttributes otherOptionAttribute ;
otherOptionAttribute: nameAttribute { A.otherOptionName(); } | valueAttribute | descriptionAttribute ;
otherOptionEnd: ENDOFELEMENT | GREATERTHAN OTHEREND ;

/* System */

systemOpt: %empty | system ;

system: SYSTEMSTART { A.sectionStart(KsoLSectionSystem); } systemBody ;

systemBody: ENDOFELEMENT | GREATERTHAN systemChildren SYSTEMEND ;

systemChildren: %empty | systemChildren systemChild ;

systemChild: minDiskSpace | minMemorySize | minCPUSpeed | minCPUNumber | otherOptions ;

minDiskSpace: MINDISKSPACESTART { A.amountStart(KsoLAmountDiskSpace); } amountAttributes GREATERTHAN number
      { A.amountValue($number); } MINDISKSPACEEND ;
minMemorySize: MINMEMORYSIZESTART { A.amountStart(KsoLAmountMemorySize); } amountAttributes GREATERTHAN number
      { A.amountValue($number); } MINMEMORYSIZEEND ;
minCPUSpeed: MINCPUSPEEDSTART { A.amountStart(KsoLAmountCPUSpeed); } amountAttributes GREATERTHAN number
      { A.amountValue($number); } MINCPUSPEEDEND ;
amountAttributes: %empty | amountAttributes amountAttribute ;
amountAttribute: unitAttribute | descriptionAttribute ;

minCPUNumber: MINCPUNUMBERSTART { A.cpuNumberStart(); } descriptionAttributes GREATERTHAN integer
      { A.cpuNumberValue($integer); } MINCPUNUMBEREND ;
descriptionAttributes: %empty | descriptionAttributes descriptionAttribute ;

/* Service */

serviceOpt: %empty | service ;

service: SERVICESTART { A.sectionStart(KsoLSectionService); } serviceBody ;

serviceBody: ENDOFELEMENT | GREATERTHAN serviceChildren SERVICEEND ;

serviceChildren: %empty | serviceChildren serviceChild ;

serviceChild: serviceType | otherOptions ;

serviceType: TYPESTART { A.textChildStart(KsoLTextServiceType); } serviceTypeBody ;
serviceTypeBody: ENDOFELEMENT | GREATERTHAN TYPEEND
    | GREATERTHAN ELEMENTTEXT { A.textChildText(KsoLTextServiceType); } TYPEEND ;

/* Job */

jobOpt: %empty | job ;

job: JOBSTART { A.sectionStart(KsoLSectionJob); } jobBody ;

jobBody: ENDOFELEMENT | GREATERTHAN jobChildren JOBEND ;

jobChildren: %empty | jobChildren jobChild ;

jobChild: maxTime | requestedStartTime | dependencies | requiredDirectories | requiredFiles | directoriesToMake
    | filesToMake | inputDirectoriesToMove | inputFilesToMove | outputFilesToMove | outputDirectoriesToMove
    | filesToDelete | directoriesToDelete | processesToKill | otherOptions ;

maxTime: MAXTIMESTART { A.maxTimeStart(); } UNITATT attributeValue { A.maxTimeUnit(); } maxTimeBody
      { A.maxTimeEnd(); } ;
maxTimeBody: ENDOFELEMENT | GREATERTHAN MAXTIMEEND
    | GREATERTHAN number { A.maxTimeValue($number); } MAXTIMEEND ;

requestedStartTime: REQUESTEDSTARTTIMESTART { A.textChildStart(KsoLTextRequestedStartTime); } requestedStartTimeBody ;
requestedStartTimeBody: ENDOFELEMENT | GREATERTHAN REQUESTEDSTARTTIMEEND
    | GREATERTHAN ELEMENTTEXT { A.textChildText(KsoLTextRequestedStartTime); } REQUESTEDSTARTTIMEEND ;

dependencies: DEPENDENCIESSTART { A.stringListStart(KsoLListDependencies); } NUMBEROFJOBIDSATT QUOTE integer QUOTE
      { A.stringListCount($integer); } dependenciesBody { A.stringListEnd(); } ;
dependenciesBody: ENDOFELEMENT | GREATERTHAN DEPENDENCIESEND
    | GREATERTHAN jobIDItems DEPENDENCIESEND { A.stringListCheckFull(); } ;
jobIDItems: jobIDItem | jobIDItems jobIDItem ;
jobIDItem: JOBIDSTART { A.stringListItemStart(); } jobIDItemBody ;
jobIDItemBody: ENDOFELEMENT { A.stringListItemText(false); } | GREATERTHAN JOBIDEND { A.stringListItemText(false); }
    | GREATERTHAN ELEMENTTEXT { A.stringListItemText(true); } JOBIDEND ;

requiredDirectories: REQUIREDDIRECTORIESSTART { A.stringListStart(KsoLListRequiredDirectories); }
      NUMBEROFPATHSATT QUOTE integer QUOTE { A.stringListCount($integer); } requiredDirectoriesBody
      { A.stringListEnd(); } ;
requiredDirectoriesBody: ENDOFELEMENT | GREATERTHAN REQUIREDDIRECTORIESEND
    | GREATERTHAN pathItems REQUIREDDIRECTORIESEND { A.stringListCheckFull(); } ;

requiredFiles: REQUIREDFILESSTART { A.stringListStart(KsoLListRequiredFiles); }
      NUMBEROFPATHSATT QUOTE integer QUOTE { A.stringListCount($integer); } requiredFilesBody
      { A.stringListEnd(); } ;
requiredFilesBody: ENDOFELEMENT | GREATERTHAN REQUIREDFILESEND
    | GREATERTHAN pathItems REQUIREDFILESEND { A.stringListCheckFull(); } ;

directoriesToMake: DIRECTORIESTOMAKESTART { A.stringListStart(KsoLListDirectoriesToMake); }
      NUMBEROFPATHSATT QUOTE integer QUOTE { A.stringListCount($integer); } directoriesToMakeBody
      { A.stringListEnd(); } ;
directoriesToMakeBody: ENDOFELEMENT | GREATERTHAN DIRECTORIESTOMAKEEND
    | GREATERTHAN pathItems DIRECTORIESTOMAKEEND { A.stringListCheckFull(); } ;

filesToMake: FILESTOMAKESTART { A.stringListStart(KsoLListFilesToMake); }
      NUMBEROFPATHSATT QUOTE integer QUOTE { A.stringListCount($integer); } filesToMakeBody
      { A.stringListEnd(); } ;
filesToMakeBody: ENDOFELEMENT | GREATERTHAN FILESTOMAKEEND
    | GREATERTHAN pathItems FILESTOMAKEEND { A.stringListCheckFull(); } ;

filesToDelete: FILESTODELETESTART { A.stringListStart(KsoLListFilesToDelete); }
      NUMBEROFPATHSATT QUOTE integer QUOTE { A.stringListCount($integer); } filesToDeleteBody
      { A.stringListEnd(); } ;
filesToDeleteBody: ENDOFELEMENT | GREATERTHAN FILESTODELETEEND
    | GREATERTHAN pathItems FILESTODELETEEND { A.stringListCheckFull(); } ;

directoriesToDelete: DIRECTORIESTODELETESTART { A.stringListStart(KsoLListDirectoriesToDelete); }
      NUMBEROFPATHSATT QUOTE integer QUOTE { A.stringListCount($integer); } directoriesToDeleteBody
      { A.stringListEnd(); } ;
directoriesToDeleteBody: ENDOFELEMENT | GREATERTHAN DIRECTORIESTODELETEEND
    | GREATERTHAN pathItems DIRECTORIESTODELETEEND { A.stringListCheckFull(); } ;

pathItems: pathItem | pathItems pathItem ;
pathItem: PATHSTART { A.stringListItemStart(); } pathItemBody ;
pathItemBody: ENDOFELEMENT { A.stringListItemText(false); } | GREATERTHAN PATHEND { A.stringListItemText(false); }
    | GREATERTHAN ELEMENTTEXT { A.stringListItemText(true); } PATHEND ;

processesToKill: PROCESSESTOKILLSTART { A.stringListStart(KsoLListProcessesToKill); }
      NUMBEROFPROCESSESATT QUOTE integer QUOTE { A.stringListCount($integer); } processesToKillBody
      { A.stringListEnd(); } ;
processesToKillBody: ENDOFELEMENT | GREATERTHAN PROCESSESTOKILLEND
    | GREATERTHAN processItems PROCESSESTOKILLEND { A.stringListCheckFull(); } ;
processItems: processItem | processItems processItem ;
processItem: PROCESSSTART { A.stringListItemStart(); } processItemBody ;
processItemBody: ENDOFELEMENT { A.stringListItemText(false); } | GREATERTHAN PROCESSEND { A.stringListItemText(false); }
    | GREATERTHAN ELEMENTTEXT { A.stringListItemText(true); } PROCESSEND ;

inputDirectoriesToMove: INPUTDIRECTORIESTOMOVESTART { A.pathPairListStart(KsoLPairsInputDirectories); }
      NUMBEROFPATHPAIRSATT QUOTE integer QUOTE { A.pathPairListCount($integer); } inputDirectoriesToMoveBody
      { A.pathPairListEnd(); } ;
inputDirectoriesToMoveBody: ENDOFELEMENT | GREATERTHAN INPUTDIRECTORIESTOMOVEEND
    | GREATERTHAN pathPairs INPUTDIRECTORIESTOMOVEEND { A.pathPairListCheckFull(); } ;

inputFilesToMove: INPUTFILESTOMOVESTART { A.pathPairListStart(KsoLPairsInputFiles); }
      NUMBEROFPATHPAIRSATT QUOTE integer QUOTE { A.pathPairListCount($integer); } inputFilesToMoveBody
      { A.pathPairListEnd(); } ;
inputFilesToMoveBody: ENDOFELEMENT | GREATERTHAN INPUTFILESTOMOVEEND
    | GREATERTHAN pathPairs INPUTFILESTOMOVEEND { A.pathPairListCheckFull(); } ;

outputFilesToMove: OUTPUTFILESTOMOVESTART { A.pathPairListStart(KsoLPairsOutputFiles); }
      NUMBEROFPATHPAIRSATT QUOTE integer QUOTE { A.pathPairListCount($integer); } outputFilesToMoveBody
      { A.pathPairListEnd(); } ;
outputFilesToMoveBody: ENDOFELEMENT | GREATERTHAN OUTPUTFILESTOMOVEEND
    | GREATERTHAN pathPairs OUTPUTFILESTOMOVEEND { A.pathPairListCheckFull(); } ;

outputDirectoriesToMove: OUTPUTDIRECTORIESTOMOVESTART { A.pathPairListStart(KsoLPairsOutputDirectories); }
      NUMBEROFPATHPAIRSATT QUOTE integer QUOTE { A.pathPairListCount($integer); } outputDirectoriesToMoveBody
      { A.pathPairListEnd(); } ;
outputDirectoriesToMoveBody: ENDOFELEMENT | GREATERTHAN OUTPUTDIRECTORIESTOMOVEEND
    | GREATERTHAN pathPairs OUTPUTDIRECTORIESTOMOVEEND { A.pathPairListCheckFull(); } ;

pathPairs: pathPair | pathPairs pathPair ;
pathPair: PATHPAIRSTART { A.pathPairStart(); } pathPairAttributes pathPairEnd { A.pathPairEnd(); } ;
pathPairAttributes: %empty | pathPairAttributes pathPairAttribute ;
pathPairAttribute: FROMATT attributeValue { A.pathPairFrom(); }
    | TOATT attributeValue { A.pathPairTo(); }
    | MAKECOPYATT ATTRIBUTETEXT QUOTE { A.pathPairMakeCopy(); } ;
pathPairEnd: ENDOFELEMENT | GREATERTHAN PATHPAIREND ;

/* Optimization */

optimizationOpt: %empty | optimization ;

optimization: OPTIMIZATIONSTART { A.optimizationStart(); } optimizationAttributes optimizationBody ;

optimizationAttributes: %empty | optimizationAttributes optimizationAttribute ;

optimizationAttribute: NUMBEROFVARIABLESATT QUOTE integer QUOTE { A.dimension(KsoLAttNumberOfVariables, $integer); }
    | NUMBEROFOBJECTIVESATT QUOTE integer QUOTE { A.dimension(KsoLAttNumberOfObjectives, $integer); }
    | NUMBEROFCONSTRAINTSATT QUOTE integer QUOTE { A.dimension(KsoLAttNumberOfConstraints, $integer); } ;

optimizationBody: ENDOFELEMENT
    | GREATERTHAN variablesOpt objectivesOpt constraintsOpt solverOptionsOpt OPTIMIZATIONEND ;

variablesOpt: %empty | variables ;

variables: VARIABLESSTART { A.componentStart(ProblemComponentVariables); } variablesAttribute
      { A.componentAfterAttributes(); } variablesBody { A.componentEnd(); } ;
variablesAttribute: %empty
    | NUMBEROFOTHERVARIABLEOPTIONSATT QUOTE integer QUOTE { A.componentOtherCount($integer); } ;
variablesBody: ENDOFELEMENT
    | GREATERTHAN initialVariableValuesOpt initialVariableValuesStringOpt initialBasisStatusOpt
      integerVariableBranchingWeightsOpt sosVariableBranchingWeightsOpt otherVariableOptions VARIABLESEND ;

objectivesOpt: %empty | objectives ;

objectives: OBJECTIVESSTART { A.componentStart(ProblemComponentObjectives); } objectivesAttribute
      { A.componentAfterAttributes(); } objectivesBody { A.componentEnd(); } ;
objectivesAttribute: %empty
    | NUMBEROFOTHEROBJECTIVEOPTIONSATT QUOTE integer QUOTE { A.componentOtherCount($integer); } ;
objectivesBody: ENDOFELEMENT
    | GREATERTHAN initialObjectiveValuesOpt initialObjectiveBoundsOpt initialBasisStatusOpt otherObjectiveOptions
      OBJECTIVESEND ;

constraintsOpt: %empty | constraints ;

constraints: CONSTRAINTSSTART { A.componentStart(ProblemComponentConstraints); } constraintsAttribute
      { A.componentAfterAttributes(); } constraintsBody { A.componentEnd(); } ;
constraintsAttribute: %empty
    | NUMBEROFOTHERCONSTRAINTOPTIONSATT QUOTE integer QUOTE { A.componentOtherCount($integer); } ;
constraintsBody: ENDOFELEMENT
    | GREATERTHAN initialConstraintValuesOpt initialDualValuesOpt initialBasisStatusOpt otherConstraintOptions
      CONSTRAINTSEND ;

/* Indexed value lists */

initialVariableValuesOpt: %empty | initialVariableValues ;
initialVariableValues: INITIALVARIABLEVALUESSTART { A.valueListStart(KsoLValuesInitialVariables); }
      NUMBEROFVARATT QUOTE integer QUOTE { A.valueListCount($integer); } initialVariableValuesBody
      { A.valueListEnd(); } ;
initialVariableValuesBody: ENDOFELEMENT { A.valueListEmpty(); }
    | GREATERTHAN INITIALVARIABLEVALUESEND { A.valueListEmpty(); }
    | GREATERTHAN varValueItems INITIALVARIABLEVALUESEND { A.valueListCheckFull(); } ;

initialVariableValuesStringOpt: %empty | initialVariableValuesString ;
initialVariableValuesString: INITIALVARIABLEVALUESSTRINGSTART { A.valueListStart(KsoLValuesInitialVariableStrings); }
      NUMBEROFVARATT QUOTE integer QUOTE { A.valueListCount($integer); } initialVariableValuesStringBody
      { A.valueListEnd(); } ;
initialVariableValuesStringBody: ENDOFELEMENT { A.valueListEmpty(); }
    | GREATERTHAN INITIALVARIABLEVALUESSTRINGEND { A.valueListEmpty(); }
    | GREATERTHAN varValueItems INITIALVARIABLEVALUESSTRINGEND { A.valueListCheckFull(); } ;

integerVariableBranchingWeightsOpt: %empty | integerVariableBranchingWeights ;
integerVariableBranchingWeights: INTEGERVARIABLEBRANCHINGWEIGHTSSTART
      { A.valueListStart(KsoLValuesIntegerBranchingWeights); }
      NUMBEROFVARATT QUOTE integer QUOTE { A.valueListCount($integer); } integerVariableBranchingWeightsBody
      { A.valueListEnd(); } ;
integerVariableBranchingWeightsBody: ENDOFELEMENT { A.valueListEmpty(); }
    | GREATERTHAN INTEGERVARIABLEBRANCHINGWEIGHTSEND { A.valueListEmpty(); }
    | GREATERTHAN varValueItems INTEGERVARIABLEBRANCHINGWEIGHTSEND { A.valueListCheckFull(); } ;

initialObjectiveValuesOpt: %empty | initialObjectiveValues ;
initialObjectiveValues: INITIALOBJECTIVEVALUESSTART { A.valueListStart(KsoLValuesInitialObjectives); }
      NUMBEROFOBJATT QUOTE integer QUOTE { A.valueListCount($integer); } initialObjectiveValuesBody
      { A.valueListEnd(); } ;
initialObjectiveValuesBody: ENDOFELEMENT { A.valueListEmpty(); }
    | GREATERTHAN INITIALOBJECTIVEVALUESEND { A.valueListEmpty(); }
    | GREATERTHAN objValueItems INITIALOBJECTIVEVALUESEND { A.valueListCheckFull(); } ;

initialObjectiveBoundsOpt: %empty | initialObjectiveBounds ;
initialObjectiveBounds: INITIALOBJECTIVEBOUNDSSTART { A.valueListStart(KsoLBoundsInitialObjectives); }
      NUMBEROFOBJATT QUOTE integer QUOTE { A.valueListCount($integer); } initialObjectiveBoundsBody
      { A.valueListEnd(); } ;
initialObjectiveBoundsBody: ENDOFELEMENT { A.valueListEmpty(); }
    | GREATERTHAN INITIALOBJECTIVEBOUNDSEND { A.valueListEmpty(); }
    | GREATERTHAN objBoundsItems INITIALOBJECTIVEBOUNDSEND { A.valueListCheckFull(); } ;

initialConstraintValuesOpt: %empty | initialConstraintValues ;
initialConstraintValues: INITIALCONSTRAINTVALUESSTART { A.valueListStart(KsoLValuesInitialConstraints); }
      NUMBEROFCONATT QUOTE integer QUOTE { A.valueListCount($integer); } initialConstraintValuesBody
      { A.valueListEnd(); } ;
initialConstraintValuesBody: ENDOFELEMENT { A.valueListEmpty(); }
    | GREATERTHAN INITIALCONSTRAINTVALUESEND { A.valueListEmpty(); }
    | GREATERTHAN conValueItems INITIALCONSTRAINTVALUESEND { A.valueListCheckFull(); } ;

initialDualValuesOpt: %empty | initialDualValues ;
initialDualValues: INITIALDUALVALUESSTART { A.valueListStart(KsoLDualsInitialConstraints); }
      NUMBEROFCONATT QUOTE integer QUOTE { A.valueListCount($integer); } initialDualValuesBody
      { A.valueListEnd(); } ;
initialDualValuesBody: ENDOFELEMENT { A.valueListEmpty(); }
    | GREATERTHAN INITIALDUALVALUESEND { A.valueListEmpty(); }
    | GREATERTHAN conDualItems INITIALDUALVALUESEND { A.valueListCheckFull(); } ;

varValueItems: varValueItem | varValueItems varValueItem ;
varValueItem: VARSTART { A.valueItemStart(); } idxValueAttributes { A.valueItemAfterAttributes(); } varEnd
      { A.valueItemEnd(); } ;
objValueItems: objValueItem | objValueItems objValueItem ;
objValueItem: OBJSTART { A.valueItemStart(); } idxValueAttributes { A.valueItemAfterAttributes(); } objEnd
      { A.valueItemEnd(); } ;
conValueItems: conValueItem | conValueItems conValueItem ;
conValueItem: CONSTART { A.valueItemStart(); } idxValueAttributes { A.valueItemAfterAttributes(); } conEnd
      { A.valueItemEnd(); } ;
objBoundsItems: objBoundsItem | objBoundsItems objBoundsItem ;
objBoundsItem: OBJSTART { A.valueItemStart(); } boundsAttributes { A.valueItemAfterAttributes(); } objEnd
      { A.valueItemEnd(); } ;
conDualItems: conDualItem | conDualItems conDualItem ;
conDualItem: CONSTART { A.valueItemStart(); } dualAttributes { A.valueItemAfterAttributes(); } conEnd
      { A.valueItemEnd(); } ;

idxValueAttributes: %empty | idxValueAttributes idxValueAttribute ;
idxValueAttribute: idxAttribute | valueAttribute { A.valueItemNumberCheck(KsoLAttValue); } ;
boundsAttributes: %empty | boundsAttributes boundsAttribute ;
boundsAttribute: idxAttribute
    | lbValueAttribute { A.valueItemNumberCheck(KsoLAttLb); }
    | ubValueAttribute { A.valueItemNumberCheck(KsoLAttUb); } ;
dualAttributes: %empty | dualAttributes dualAttribute ;
dualAttribute: idxAttribute
    | LBDUALVALUEATT QUOTE number QUOTE { A.dualValue(KsoLAttLb, $number); }
    | UBDUALVALUEATT QUOTE number QUOTE { A.dualValue(KsoLAttUb, $number); } ;

idxAttribute: IDXATT QUOTE integer QUOTE { A.itemIdx($integer); } ;

varEnd: ENDOFELEMENT | GREATERTHAN VAREND ;
objEnd: ENDOFELEMENT | GREATERTHAN OBJEND ;
conEnd: ENDOFELEMENT | GREATERTHAN CONEND ;

/* Basis statuses and index lists */

initialBasisStatusOpt: %empty | initialBasisStatus ;
initialBasisStatus: INITIALBASISSTATUSSTART { A.basisStart(); } basisBody ;
basisBody: ENDOFELEMENT
    | GREATERTHAN basicOpt atLowerOpt atUpperOpt isFreeOpt superbasicOpt unknownOpt INITIALBASISSTATUSEND ;

basicOpt: %empty
    | BASICSTART { A.indexListStart(); } NUMBEROFELATT QUOTE integer QUOTE { A.indexListCount($integer); }
      basicBody { A.basisListEnd(BasisStatusBasic); } ;
basicBody: ENDOFELEMENT | GREATERTHAN indexListContent BASICEND ;
atLowerOpt: %empty
    | ATLOWERSTART { A.indexListStart(); } NUMBEROFELATT QUOTE integer QUOTE { A.indexListCount($integer); }
      atLowerBody { A.basisListEnd(BasisStatusAtLower); } ;
atLowerBody: ENDOFELEMENT | GREATERTHAN indexListContent ATLOWEREND ;
atUpperOpt: %empty
    | ATUPPERSTART { A.indexListStart(); } NUMBEROFELATT QUOTE integer QUOTE { A.indexListCount($integer); }
      atUpperBody { A.basisListEnd(BasisStatusAtUpper); } ;
atUpperBody: ENDOFELEMENT | GREATERTHAN indexListContent ATUPPEREND ;
isFreeOpt: %empty
    | ISFREESTART { A.indexListStart(); } NUMBEROFELATT QUOTE integer QUOTE { A.indexListCount($integer); }
      isFreeBody { A.basisListEnd(BasisStatusIsFree); } ;
isFreeBody: ENDOFELEMENT | GREATERTHAN indexListContent ISFREEEND ;
superbasicOpt: %empty
    | SUPERBASICSTART { A.indexListStart(); } NUMBEROFELATT QUOTE integer QUOTE { A.indexListCount($integer); }
      superbasicBody { A.basisListEnd(BasisStatusSuperbasic); } ;
superbasicBody: ENDOFELEMENT | GREATERTHAN indexListContent SUPERBASICEND ;
unknownOpt: %empty
    | UNKNOWNSTART { A.indexListStart(); } NUMBEROFELATT QUOTE integer QUOTE { A.indexListCount($integer); }
      unknownBody { A.basisListEnd(BasisStatusUnknown); } ;
unknownBody: ENDOFELEMENT | GREATERTHAN indexListContent UNKNOWNEND ;

indexListContent: elList | base64Block ;
elList: %empty | elList el ;
el: ELSTART { A.elStart(); } elAttributes GREATERTHAN integer { A.elValue($integer); } ELEND ;
elAttributes: %empty | elAttributes elAttribute ;
elAttribute: MULTATT QUOTE integer QUOTE { A.elMult($integer); }
    | INCRATT QUOTE integer QUOTE { A.elIncr($integer); } ;
base64Block: BASE64BINARYDATASTART SIZEOFATT QUOTE integer QUOTE { A.base64SizeOf($integer); } base64Body ;
base64Body: ENDOFELEMENT | GREATERTHAN BASE64BINARYDATAEND
    | GREATERTHAN ELEMENTTEXT BASE64BINARYDATAEND { A.base64Text(); } ;

/* Branching weights of special ordered sets */

sosVariableBranchingWeightsOpt: %empty | sosVariableBranchingWeights ;
sosVariableBranchingWeights: SOSVARIABLEBRANCHINGWEIGHTSSTART { A.sosListStart(); }
      NUMBEROFSOSATT QUOTE integer QUOTE { A.sosListCount($integer); } sosListBody ;
sosListBody: ENDOFELEMENT { A.sosListEmpty(); }
    | GREATERTHAN SOSVARIABLEBRANCHINGWEIGHTSEND { A.sosListEmpty(); }
    | GREATERTHAN sosList SOSVARIABLEBRANCHINGWEIGHTSEND { A.sosListEnd(); } ;
sosList: sos | sosList sos ;
sos: SOSSTART { A.sosStart(); } sosAttributes { A.sosAfterAttributes(); } sosBody { A.sosEnd(); } ;
sosAttributes: %empty | sosAttributes sosAttribute ;
sosAttribute: SOSIDXATT QUOTE integer QUOTE { A.sosIdx($integer); }
    | GROUPWEIGHTATT QUOTE number QUOTE { A.sosGroupWeight($number); }
    | NUMBEROFVARATT QUOTE integer QUOTE { A.sosNumberOfVar($integer); } ;
sosBody: ENDOFELEMENT | GREATERTHAN SOSEND | GREATERTHAN varValueItems SOSEND ;

/* Other options of the variables, objectives and constraints */

otherVariableOptions: %empty | otherVariableOptions otherVariableOption ;
otherVariableOption: OTHERSTART { A.componentOtherStart(); } otherVariableAttributes
      { A.componentOtherAfterAttributes(); } otherVariableBody { A.componentOtherEnd(); } ;
otherVariableAttributes: %empty | otherVariableAttributes otherVariableAttribute ;
otherVariableAttribute: NUMBEROFVARATT QUOTE integer QUOTE { A.componentOtherItems(KsoLAttNumberOfVar, $integer); }
    | componentOtherAttribute ;
otherVariableBody: ENDOFELEMENT | GREATERTHAN OTHEREND | GREATERTHAN otherVarItems OTHEREND
    | GREATERTHAN enumerations OTHEREND ;
otherVarItems: otherVarItem | otherVarItems otherVarItem ;
otherVarItem: VARSTART { A.otherItemStart(); } otherItemAttributes { A.otherItemAfterAttributes(); } varEnd
      { A.otherItemEnd(); } ;

otherObjectiveOptions: %empty | otherObjectiveOptions otherObjectiveOption ;
otherObjectiveOption: OTHERSTART { A.componentOtherStart(); } otherObjectiveAttributes
      { A.componentOtherAfterAttributes(); } otherObjectiveBody { A.componentOtherEnd(); } ;
otherObjectiveAttributes: %empty | otherObjectiveAttributes otherObjectiveAttribute ;
otherObjectiveAttribute: NUMBEROFOBJATT QUOTE integer QUOTE { A.componentOtherItems(KsoLAttNumberOfObj, $integer); }
    | componentOtherAttribute ;
otherObjectiveBody: ENDOFELEMENT | GREATERTHAN OTHEREND | GREATERTHAN otherObjItems OTHEREND
    | GREATERTHAN enumerations OTHEREND ;
otherObjItems: otherObjItem | otherObjItems otherObjItem ;
otherObjItem: OBJSTART { A.otherItemStart(); } otherItemAttributes { A.otherItemAfterAttributes(); } objEnd
      { A.otherItemEnd(); } ;

otherConstraintOptions: %empty | otherConstraintOptions otherConstraintOption ;
otherConstraintOption: OTHERSTART { A.componentOtherStart(); } otherConstraintAttributes
      { A.componentOtherAfterAttributes(); } otherConstraintBody { A.componentOtherEnd(); } ;
otherConstraintAttributes: %empty | otherConstraintAttributes otherConstraintAttribute ;
otherConstraintAttribute: NUMBEROFCONATT QUOTE integer QUOTE { A.componentOtherItems(KsoLAttNumberOfCon, $integer); }
    | componentOtherAttribute ;
otherConstraintBody: ENDOFELEMENT | GREATERTHAN OTHEREND | GREATERTHAN otherConItems OTHEREND
    | GREATERTHAN enumerations OTHEREND ;
otherConItems: otherConItem | otherConItems otherConItem ;
otherConItem: CONSTART { A.otherItemStart(); } otherItemAttributes { A.otherItemAfterAttributes(); } conEnd
      { A.otherItemEnd(); } ;

componentOtherAttribute: NUMBEROFENUMERATIONSATT QUOTE integer QUOTE
      { A.componentOtherItems(KsoLAttNumberOfEnumerations, $integer); }
    | nameAttribute | valueAttribute | solverAttribute | categoryAttribute | typeAttribute | descriptionAttribute ;

otherItemAttributes: %empty | otherItemAttributes otherItemAttribute ;
otherItemAttribute: idxAttribute | valueAttribute | lbValueAttribute | ubValueAttribute ;

enumerations: enumeration | enumerations enumeration ;
enumeration: ENUMERATIONSTART { A.enumerationStart(); } enumerationAttributes { A.enumerationAfterAttributes(); }
      enumerationBody { A.enumerationEnd(); } ;
enumerationAttributes: %empty | enumerationAttributes enumerationAttribute ;
enumerationAttribute: NUMBEROFELATT QUOTE integer QUOTE { A.enumerationNumberOfEl($integer); }
    | valueAttribute | descriptionAttribute ;
enumerationBody: ENDOFELEMENT | GREATERTHAN indexListContent ENUMERATIONEND ;

/* Solver options */

solverOptionsOpt: %empty | solverOptions ;
solverOptions: SOLVEROPTIONSSTART NUMBEROFSOLVEROPTIONSATT QUOTE integer QUOTE { A.solverOptionsCount($integer); }
      solverOptionsBody ;
solverOptionsBody: ENDOFELEMENT { A.solverOptionsEmpty(); }
    | GREATERTHAN solverOptionList SOLVEROPTIONSEND { A.solverOptionsEnd(); } ;
solverOptionList: %empty | solverOptionList solverOption ;
solverOption: SOLVEROPTIONSTART { A.solverOptionStart(); } solverOptionAttributes
      { A.solverOptionAfterAttributes(); } solverOptionBody { A.solverOptionEnd(); } ;
solverOptionAttributes: solverOptionAttribute | solverOptionAttributes solverOptionAttribute ;
solverOptionAttribute: nameAttribute | valueAttribute | solverAttribute | categoryAttribute | typeAttribute
    | descriptionAttribute
    | NUMBEROFITEMSATT QUOTE integer QUOTE { A.solverOptionNumberOfItems($integer); } ;
solverOptionBody: ENDOFELEMENT { A.solverOptionItemsEmpty(); }
    | GREATERTHAN SOLVEROPTIONEND { A.solverOptionItemsEmpty(); }
    | GREATERTHAN solverOptionItems SOLVEROPTIONEND { A.solverOptionItemsEnd(); } ;
solverOptionItems: solverOptionItem | solverOptionItems solverOptionItem ;
solverOptionItem: ITEMEMPTY { A.solverOptionItemStart(); A.solverOptionItem(false); }
    | ITEMSTART { A.solverOptionItemStart(); } ITEMTEXT { A.solverOptionItem(true); } ITEMEND ;

%%

void ksolerror(KSOLLTYPE*, KsOption*, KsoLParserData* parserData, KsgLParserData* ksglData, const char* message) {
    const std::string text = message;
    // The parser only reports "syntax error"; one met at the end of a started
    // document means the root was never closed.
    if (text == "syntax error" && parserData->rootStarted && parserData->atEndOfInput)
        ksolReportError(parserData, ksglData, "unexpected end of file, expecting </ksol>");
    ksolReportError(parserData, ksglData, message);
}
