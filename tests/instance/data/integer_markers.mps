NAME          INTEGERS
ROWS
 N  COST
 L  LIM
COLUMNS
    X1        COST         1.0   LIM          1.0
    MARKER                 'MARKER'                 'INTORG'
    B1        COST         1.0   LIM          1.0
    I1        COST         1.0   LIM          1.0
    MARKER                 'MARKER'                 'INTEND'
    X2        COST         1.0   LIM          1.0
RHS
    RHS       LIM          10.0
BOUNDS
 UP BND       B1           1.0
 UP BND       I1           7.0
ENDATA
